#include "vcl/label.h"

#include <QLabel>

#include "label_size.h"
#include "cp1252.h"

namespace vcl {

void FitLabelToText(QWidget* widget) {
  auto* label = qobject_cast<QLabel*>(widget);
  if (label == nullptr) return;
  // What the label needs to draw its caption whole in its face.
  label->resize(label->sizeHint());
}

}  // namespace vcl

TLabel::TLabel(TComponent* Owner) : TControl(Owner, new QLabel) {
  auto* label = static_cast<QLabel*>(Widget());
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setContentsMargins(0, 0, 0, 0);
  vcl::FitLabelToText(label);
}

AnsiString TLabel::Caption() const {
  auto* label = static_cast<QLabel*>(Widget());
  return label != nullptr ? vcl::FromQString(label->text()) : AnsiString();
}

void TLabel::SetCaption(const AnsiString& caption) {
  auto* label = static_cast<QLabel*>(Widget());
  if (label == nullptr) return;
  label->setText(vcl::ToQString(caption));
  vcl::FitLabelToText(label);
}
