#include "vcl/check_box.h"

#include <QCheckBox>

#include "cp1252.h"
#include "from_code.h"

namespace {

// A check box that tells a click (mouse, keyboard, an assistive tool's
// "Press"), which raises clicked after the state has changed, from any other
// change of state: code of the library (`from_code`) or something outside
// the program (an assistive tool's "Toggle"), which raises toggled alone.
class ToggleBox : public QCheckBox {
 public:
  bool clicking = false;
  int from_code = 0;

 protected:
  void nextCheckState() override {
    clicking = true;
    QCheckBox::nextCheckState();
    clicking = false;
  }
};

ToggleBox* BoxOf(QWidget* widget) { return static_cast<ToggleBox*>(widget); }

}  // namespace

TCheckBox::TCheckBox(TComponent* Owner) : TControl(Owner, new ToggleBox) {
  ToggleBox* box = BoxOf(Widget());
  QObject::connect(box, &QCheckBox::clicked, [this, box] {
    // Grey is for code to set; the operator's click leaves it for good.
    if (box->checkState() != Qt::PartiallyChecked) box->setTristate(false);
    Dispatch(OnClick);
  });
  QObject::connect(box, &QCheckBox::toggled, [this, box] {
    if (box->clicking || box->from_code > 0) return;
    if (box->checkState() != Qt::PartiallyChecked) box->setTristate(false);
    Dispatch(OnClick);
  });
}

AnsiString TCheckBox::Caption() const {
  auto* box = BoxOf(Widget());
  return box != nullptr ? vcl::FromQString(box->text()) : AnsiString();
}

void TCheckBox::SetCaption(const AnsiString& caption) {
  if (auto* box = BoxOf(Widget())) box->setText(vcl::ToQString(caption));
}

TCheckBoxState TCheckBox::State() const {
  auto* box = BoxOf(Widget());
  if (box == nullptr) return cbUnchecked;
  switch (box->checkState()) {
    case Qt::Checked: return cbChecked;
    case Qt::PartiallyChecked: return cbGrayed;
    default: return cbUnchecked;
  }
}

void TCheckBox::SetState(TCheckBoxState state) {
  auto* box = BoxOf(Widget());
  if (box == nullptr) return;
  const vcl::FromCode own(box->from_code);
  box->setTristate(state == cbGrayed);
  box->setCheckState(state == cbChecked ? Qt::Checked : state == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
}
