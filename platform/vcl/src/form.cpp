#include "vcl/form.h"

#include <QCoreApplication>

#include "accessible.h"
#include "form_widget.h"
#include "vcl/application.h"
#include "widget_access.h"
#include "cp1252.h"

TForm::TForm(TComponent* Owner) : TControl(Owner, new vcl::FormWidget) {
  auto* window = static_cast<vcl::FormWidget*>(Widget());
  vcl::InstallAccessibleInterfaces();
  window->setAutoFillBackground(true);
  window->on_closed = [this] {
    // Closing the main window ends the message loop.
    if (Application == nullptr || Application->MainForm() != this) return;
    Application->terminated_ = true;
    QCoreApplication::exit(0);
  };
  SetColor(clBtnFace);
}

TForm::~TForm() {
  if (Application != nullptr && Application->main_form_ == this) Application->main_form_ = nullptr;
  if (auto* window = static_cast<vcl::FormWidget*>(Widget())) window->on_closed = nullptr;
  // The controls go first, while the window that holds their widgets lives.
  DestroyComponents();
}

AnsiString TForm::Caption() const {
  QWidget* window = Widget();
  return window != nullptr ? vcl::FromQString(window->windowTitle()) : AnsiString();
}

void TForm::SetCaption(const AnsiString& caption) {
  if (QWidget* window = Widget()) window->setWindowTitle(vcl::ToQString(caption));
}

int TForm::ClientWidth() const { return Widget() != nullptr ? Widget()->width() : 0; }

int TForm::ClientHeight() const { return Widget() != nullptr ? Widget()->height() : 0; }

TControl* TForm::FindControl(const AnsiString& name) const {
  for (TControl* control : controls_)
    if (control->Name() == name) return control;
  return nullptr;
}

void TForm::AddControl(TControl* control) {
  for (TControl* known : controls_)
    if (known == control) return;
  QWidget* widget = vcl::WidgetAccess::Of(control);
  if (widget == nullptr || Widget() == nullptr || dynamic_cast<vcl::FormWidget*>(widget) != nullptr) return;
  controls_.push_back(control);
  // Joining last puts it on top of the controls before it; a child widget
  // is hidden until shown again.
  widget->setParent(Widget());
  widget->setVisible(control->Visible());
}
