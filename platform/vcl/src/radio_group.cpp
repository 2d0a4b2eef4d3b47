#include "vcl/radio_group.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QGroupBox>
#include <QPointer>
#include <QRadioButton>
#include <QResizeEvent>
#include <vector>

#include "accessible.h"
#include "cp1252.h"
#include "from_code.h"

namespace {

// The frame, which lays its buttons out again whenever its size or font
// changes: one column spread evenly below the caption.
class RadioGroupBox : public QGroupBox {
 public:
  // The buttons' parent, over the whole box: Qt names a button whose parent
  // is a titled group box by the title too, and Orca then says the group's
  // name twice at each Tab and again at each arrow. Within the box, the
  // group's name is heard once, as the panel's.
  QWidget* items = [this] {
    auto* holder = new QWidget(this);
    vcl::MarkLayoutOnly(holder);
    return holder;
  }();
  std::vector<QPointer<QRadioButton>> buttons;

  void Arrange() {
    if (buttons.empty()) return;
    const int text_height = QFontMetrics(font()).height();
    const int count = static_cast<int>(buttons.size());
    const int room = std::max(0, height() - text_height - 5);
    const int row = room / count;
    const int top = text_height + 1 + (room % count) / 2;
    // A row lower than a line of text keeps the line whole, centred on the
    // row, rather than cut.
    const int button_height = std::max(row, text_height);
    for (int i = 0; i < count; ++i)
      if (buttons[i])
        buttons[i]->setGeometry(8, top + i * row - (button_height - row) / 2, std::max(0, width() - 10), button_height);
  }

  // Tab stops at one button of the group, the selected one (the first when
  // none is); the arrow keys move between them.
  void ArrangeTabStops() {
    bool any_checked = false;
    for (const QPointer<QRadioButton>& button : buttons) any_checked = any_checked || (button && button->isChecked());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      if (!buttons[i]) continue;
      const bool stop = any_checked ? buttons[i]->isChecked() : i == 0;
      buttons[i]->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QGroupBox::resizeEvent(event);
    items->setGeometry(rect());
    Arrange();
  }
  void changeEvent(QEvent* event) override {
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange) Arrange();
  }
};

RadioGroupBox* BoxOf(QWidget* widget) { return static_cast<RadioGroupBox*>(widget); }

// A radio button that knows whether its state is changing by a click (mouse,
// keyboard, the "Press" of an assistive tool), which raises clicked after
// toggled, or by anything else (an assistive tool's "Toggle"), which raises
// toggled alone.
class ItemButton : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;
  bool clicking = false;

 protected:
  void nextCheckState() override {
    clicking = true;
    QRadioButton::nextCheckState();
    clicking = false;
  }
};

}  // namespace

// The group owns exclusivity; `selected` is the item the operator last chose
// or code last set, kept while the items are rebuilt. `from_code` is set
// while the library itself changes the buttons: that raises no event.
struct TRadioGroup::Selection {
  QPointer<QButtonGroup> group;
  int selected = -1;
  int from_code = 0;
};

TRadioGroup::TRadioGroup(TComponent* Owner) : TControl(Owner, new RadioGroupBox), selection_(new Selection) {
  RadioGroupBox* box = BoxOf(Widget());
  selection_->group = new QButtonGroup(box);
  selection_->group->setExclusive(true);
  // Every choice of the operator is a click, the item already chosen too.
  QObject::connect(selection_->group, &QButtonGroup::idClicked, [this](int id) {
    selection_->selected = id;
    Dispatch(OnClick);
  });
  // An item checked from outside the program without a click (an assistive
  // tool's "Toggle") is a choice as well: the program must follow what the
  // group shows.
  QObject::connect(selection_->group, &QButtonGroup::idToggled, [this](int id, bool checked) {
    auto* button = static_cast<ItemButton*>(selection_->group->button(id));
    if (!checked || selection_->from_code > 0 || button == nullptr || button->clicking) return;
    selection_->selected = id;
    Dispatch(OnClick);
  });
  QObject::connect(selection_->group, &QButtonGroup::idToggled, box, [box] { box->ArrangeTabStops(); });
  items_.Changed = [this] { Rebuild(); };
}

TRadioGroup::~TRadioGroup() { items_.Changed = nullptr; }

AnsiString TRadioGroup::Caption() const {
  QWidget* box = Widget();
  return box != nullptr ? vcl::FromQString(BoxOf(box)->title()) : AnsiString();
}

void TRadioGroup::SetCaption(const AnsiString& caption) {
  if (QWidget* box = Widget()) BoxOf(box)->setTitle(vcl::ToQString(caption));
}

int TRadioGroup::ItemIndex() const {
  if (!selection_->group) return -1;
  return selection_->group->checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
  if (index < 0 || index >= items_.Count()) index = -1;
  const vcl::FromCode own(selection_->from_code);
  selection_->selected = index;
  QButtonGroup* group = selection_->group;
  if (group == nullptr) return;
  if (index >= 0) {
    group->button(index)->setChecked(true);
  } else if (QAbstractButton* checked = group->checkedButton()) {
    // An exclusive group keeps one button checked; clearing needs it lifted.
    group->setExclusive(false);
    checked->setChecked(false);
    group->setExclusive(true);
  }
}

QWidget* TRadioGroup::ItemWidget(int index) const {
  QWidget* box = Widget();
  if (box == nullptr || index < 0 || index >= static_cast<int>(BoxOf(box)->buttons.size())) return nullptr;
  return BoxOf(box)->buttons[index];
}

std::vector<QWidget*> TRadioGroup::FocusWidgets() const {
  std::vector<QWidget*> widgets;
  for (int i = 0; i < items_.Count(); ++i)
    if (QWidget* button = ItemWidget(i)) widgets.push_back(button);
  return widgets;
}

void TRadioGroup::Rebuild() {
  RadioGroupBox* box = BoxOf(Widget());
  if (box == nullptr || !selection_->group) return;
  const vcl::FromCode own(selection_->from_code);
  const int keep = selection_->selected < items_.Count() ? selection_->selected : -1;
  for (QPointer<QRadioButton>& button : box->buttons) delete button.data();
  box->buttons.clear();
  for (int i = 0; i < items_.Count(); ++i) {
    auto* button = new ItemButton(vcl::ToQString(items_[i]), box->items);
    selection_->group->addButton(button, i);
    box->buttons.emplace_back(button);
    button->show();
  }
  box->Arrange();
  SetItemIndex(keep);
  box->ArrangeTabStops();
}
