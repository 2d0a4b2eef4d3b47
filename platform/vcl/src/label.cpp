/*
 * Shows a caption in a QLabel sized to its text: construction and each caption change end in
 * AdjustSize.
 */
#include "vcl/label.h"

#include <QLabel>

#include "cp1252.h"

TLabel::TLabel(TComponent* Owner) : TControl(Owner, new QLabel) {
  auto* label = static_cast<QLabel*>(Widget());
  // Plain text, so that a caption holding <b> is shown as written and not read as markup.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setContentsMargins(0, 0, 0, 0);
  TLabel::AdjustSize();
}

AnsiString TLabel::Caption() const {
  auto* label = static_cast<QLabel*>(Widget());
  return label != nullptr ? vcl::FromQString(label->text()) : AnsiString();
}

void TLabel::SetCaption(const AnsiString& caption) {
  auto* label = static_cast<QLabel*>(Widget());
  if (label == nullptr) return;
  label->setText(vcl::ToQString(caption));
  AdjustSize();
}

void TLabel::AdjustSize() {
  // What the label needs to draw its caption whole in its face.
  if (QWidget* label = Widget()) label->resize(label->sizeHint());
}
