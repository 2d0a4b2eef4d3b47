#include "vcl/combo_box.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QTimer>
#include <limits>

#include "appearance.h"
#include "accessible.h"
#include "announcement.h"
#include "combo_widget.h"
#include "cp1252.h"
#include "from_code.h"

namespace {

vcl::ComboWidget* ComboOf(QWidget* widget) { return static_cast<vcl::ComboWidget*>(widget); }

// The item whose text equals `text`, ignoring case, or -1.
int MatchingItem(const TStrings& items, const QString& text) {
  for (int i = 0; i < items.Count(); ++i)
    if (vcl::ToQString(items[i]).compare(text, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

}  // namespace

TComboBox::TComboBox(TComponent* Owner) : TControl(Owner, new vcl::ComboWidget) {
  vcl::ComboWidget* combo = ComboOf(Widget());
  vcl::InstallAccessibleInterfaces();
  combo->setEditable(true);
  combo->setCompleter(nullptr);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setMaxVisibleItems(8);
  QLineEdit* line = combo->lineEdit();
  line->setMaxLength(std::numeric_limits<int>::max());
  // Qt selects an item equal to the typed text when the edit is finished
  // (Enter, leaving the box) and reports it as activated; here only a pick
  // from the list selects, so that hook goes.
  QObject::disconnect(line, &QLineEdit::editingFinished, combo, nullptr);
  SetColor(clWindow);

  items_.Changed = [this] { Rebuild(); };
  QObject::connect(combo, qOverload<int>(&QComboBox::activated), [this, combo](int index) {
    combo->pending = false;  // the pick that changed the index
    item_index_ = index;
    // Inside the open list each item says where it leads; under the arrows
    // of the closed box only its text would be heard.
    if (!combo->view()->isVisible() && !ItemHint(index).IsEmpty())
      vcl::Announce(combo->window(), vcl::ToQString(ItemHint(index)));
    Dispatch(OnChange);
  });
  QObject::connect(line, &QLineEdit::textEdited, [this, combo](const QString& typed) {
    combo->typed = true;
    item_index_ = MatchingItem(items_, typed);
    Dispatch(OnChange);
  });

  // Changes that come with no pick and no key: an assistive tool's (an item
  // of the list chosen, the text set). They are reported once the event
  // that made them is over, unless it was the operator's pick, which
  // reports itself (Qt raises activated right after the index changes).
  const auto from_outside = [this, combo] {
    if (combo->from_code > 0 || combo->pending) return;
    combo->pending = true;
    QTimer::singleShot(0, combo, [this, combo] {
      if (!combo->pending) return;
      combo->pending = false;
      item_index_ = MatchingItem(items_, combo->currentText());
      Dispatch(OnChange);
    });
  };
  QObject::connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), from_outside);
  QObject::connect(line, &QLineEdit::textChanged, [combo, from_outside] {
    if (combo->typed) {
      combo->typed = false;
      return;
    }
    from_outside();
  });
  // An item of the closed list selected from outside (its "Toggle") is a
  // pick: the box takes it, as the operator's click would. While the list
  // is open, a selection is only the highlight that follows the pointer or
  // the arrow keys.
  QObject::connect(combo->view()->selectionModel(), &QItemSelectionModel::selectionChanged, [combo] {
    if (combo->from_code > 0 || combo->opening || combo->view()->isVisible() || !combo->isEnabled()) return;
    const QModelIndexList rows = combo->view()->selectionModel()->selectedRows();
    if (rows.size() != 1) return;
    const int row = rows.front().row();
    if (row == combo->currentIndex() && combo->currentText() == combo->itemText(row)) return;
    combo->setCurrentIndex(row);
    combo->setEditText(combo->itemText(row));
  });
}

TComboBox::~TComboBox() { items_.Changed = nullptr; }

void TComboBox::Rebuild() {
  vcl::ComboWidget* combo = ComboOf(Widget());
  if (combo == nullptr) return;
  const vcl::FromCode own(combo->from_code);
  const QSignalBlocker blocker(combo);
  const QString text = combo->currentText();
  combo->clear();
  for (int i = 0; i < items_.Count(); ++i) {
    combo->addItem(vcl::ToQString(items_[i]));
    combo->setItemData(i, QSize(0, item_height_), Qt::SizeHintRole);
  }
  item_hints_.resize(static_cast<size_t>(items_.Count()));
  for (int i = 0; i < items_.Count(); ++i) ShowItemHint(i);
  if (item_index_ >= items_.Count()) item_index_ = -1;
  combo->setCurrentIndex(item_index_);
  combo->setEditText(text);
  combo->lineEdit()->setCursorPosition(0);
}

void TComboBox::SetItemIndex(int index) {
  if (index < 0 || index >= items_.Count()) index = -1;
  item_index_ = index;
  vcl::ComboWidget* combo = ComboOf(Widget());
  if (combo == nullptr) return;
  const vcl::FromCode own(combo->from_code);
  const QSignalBlocker blocker(combo);
  combo->setCurrentIndex(index);
  combo->setEditText(index >= 0 ? vcl::ToQString(items_[index]) : QString());
  combo->lineEdit()->setCursorPosition(0);
}

AnsiString TComboBox::Text() const {
  const QComboBox* combo = ComboOf(Widget());
  return combo != nullptr ? vcl::FromQString(combo->currentText()) : AnsiString();
}

void TComboBox::SetText(const AnsiString& text) {
  vcl::ComboWidget* combo = ComboOf(Widget());
  if (combo == nullptr) return;
  const vcl::FromCode own(combo->from_code);
  const QSignalBlocker blocker(combo);
  combo->setEditText(vcl::ToQString(text));
  combo->lineEdit()->setCursorPosition(0);
}

void TComboBox::ColorChanged() { vcl::ApplyFieldColor(Widget(), Color()); }

void TComboBox::SetItemHint(int index, const AnsiString& hint) {
  if (index < 0 || index >= items_.Count()) return;
  item_hints_.resize(static_cast<size_t>(items_.Count()));
  item_hints_[static_cast<size_t>(index)] = hint;
  ShowItemHint(index);
}

AnsiString TComboBox::ItemHint(int index) const {
  return index >= 0 && static_cast<size_t>(index) < item_hints_.size() ? item_hints_[static_cast<size_t>(index)]
                                                                       : AnsiString();
}

void TComboBox::ShowItemHint(int index) {
  vcl::ComboWidget* combo = ComboOf(Widget());
  if (combo == nullptr || index >= combo->count()) return;
  // A change of the chosen item's data sets the text again: no event.
  const vcl::FromCode own(combo->from_code);
  const AnsiString hint = ItemHint(index);
  if (hint.IsEmpty()) {
    combo->setItemData(index, QVariant(), Qt::ToolTipRole);
    combo->setItemData(index, QVariant(), Qt::AccessibleDescriptionRole);
    return;
  }
  // A tooltip that looks like markup is drawn as markup: a hint names
  // devices and links, and what looks like a tag there is text.
  const QString text = vcl::ToQString(hint);
  combo->setItemData(index, Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text) : text, Qt::ToolTipRole);
  combo->setItemData(index, text, Qt::AccessibleDescriptionRole);
}

void TComboBox::SetItemHeight(int height) {
  item_height_ = height;
  vcl::ComboWidget* combo = ComboOf(Widget());
  if (combo == nullptr) return;
  const vcl::FromCode own(combo->from_code);
  for (int i = 0; i < combo->count(); ++i) combo->setItemData(i, QSize(0, item_height_), Qt::SizeHintRole);
}
