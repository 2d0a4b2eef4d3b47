#include "vcl/combo_box.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <limits>

#include "cp1252.h"

namespace {

QComboBox* ComboOf(QWidget* widget) { return static_cast<QComboBox*>(widget); }

}  // namespace

TComboBox::TComboBox(TComponent* Owner) : TControl(Owner, new QComboBox) {
  QComboBox* combo = ComboOf(Widget());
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
  QObject::connect(combo, qOverload<int>(&QComboBox::activated), [this](int index) {
    item_index_ = index;
    Dispatch(OnChange);
  });
  QObject::connect(line, &QLineEdit::textEdited, [this](const QString& typed) {
    item_index_ = -1;
    for (int i = 0; i < items_.Count(); ++i) {
      if (vcl::ToQString(items_[i]).compare(typed, Qt::CaseInsensitive) == 0) {
        item_index_ = i;
        break;
      }
    }
    Dispatch(OnChange);
  });
}

TComboBox::~TComboBox() { items_.Changed = nullptr; }

void TComboBox::Rebuild() {
  QComboBox* combo = ComboOf(Widget());
  if (combo == nullptr) return;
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
  QComboBox* combo = ComboOf(Widget());
  if (combo == nullptr) return;
  const QSignalBlocker blocker(combo);
  combo->setCurrentIndex(index);
  combo->setEditText(index >= 0 ? vcl::ToQString(items_[index]) : QString());
  combo->lineEdit()->setCursorPosition(0);
}

AnsiString TComboBox::Text() const {
  QComboBox* combo = ComboOf(Widget());
  return combo != nullptr ? vcl::FromQString(combo->currentText()) : AnsiString();
}

void TComboBox::SetText(const AnsiString& text) {
  QComboBox* combo = ComboOf(Widget());
  if (combo == nullptr) return;
  const QSignalBlocker blocker(combo);
  combo->setEditText(vcl::ToQString(text));
  combo->lineEdit()->setCursorPosition(0);
}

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
  QComboBox* combo = ComboOf(Widget());
  if (combo == nullptr || index >= combo->count()) return;
  const AnsiString hint = ItemHint(index);
  const QVariant text = hint.IsEmpty() ? QVariant() : QVariant(vcl::ToQString(hint));
  combo->setItemData(index, text, Qt::ToolTipRole);
  combo->setItemData(index, text, Qt::AccessibleDescriptionRole);
}

void TComboBox::SetItemHeight(int height) {
  item_height_ = height;
  QComboBox* combo = ComboOf(Widget());
  if (combo == nullptr) return;
  for (int i = 0; i < combo->count(); ++i) combo->setItemData(i, QSize(0, item_height_), Qt::SizeHintRole);
}
