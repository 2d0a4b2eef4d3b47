#include "vcl/check_box.h"

#include <QCheckBox>

#include "cp1252.h"

TCheckBox::TCheckBox(TComponent* Owner) : TControl(Owner, new QCheckBox) {
  auto* box = static_cast<QCheckBox*>(Widget());
  QObject::connect(box, &QCheckBox::clicked, [this, box] {
    // Grey is for code to set; the operator's click leaves it for good.
    if (box->checkState() != Qt::PartiallyChecked) box->setTristate(false);
    Dispatch(OnClick);
  });
}

AnsiString TCheckBox::Caption() const {
  auto* box = static_cast<QCheckBox*>(Widget());
  return box != nullptr ? vcl::FromQString(box->text()) : AnsiString();
}

void TCheckBox::SetCaption(const AnsiString& caption) {
  if (auto* box = static_cast<QCheckBox*>(Widget())) box->setText(vcl::ToQString(caption));
}

TCheckBoxState TCheckBox::State() const {
  auto* box = static_cast<QCheckBox*>(Widget());
  if (box == nullptr) return cbUnchecked;
  switch (box->checkState()) {
    case Qt::Checked:
      return cbChecked;
    case Qt::PartiallyChecked:
      return cbGrayed;
    default:
      return cbUnchecked;
  }
}

void TCheckBox::SetState(TCheckBoxState state) {
  auto* box = static_cast<QCheckBox*>(Widget());
  if (box == nullptr) return;
  box->setTristate(state == cbGrayed);
  box->setCheckState(state == cbChecked ? Qt::Checked : state == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
}
