#include "vcl/button.h"

#include <QKeyEvent>
#include <QPushButton>

#include "cp1252.h"

namespace {

// Enter and keypad Enter on the focused button press it, as Space does.
// No button is a default or auto-default button: Enter in an edit still
// presses nothing, and the buttons are drawn as before.
class PushButton : public QPushButton {
 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      // Held down, the key presses once, as Space does.
      if (!event->isAutoRepeat()) click();
      event->accept();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

}  // namespace

TButton::TButton(TComponent* Owner) : TControl(Owner, new PushButton) {
  auto* button = static_cast<QPushButton*>(Widget());
  button->setAutoDefault(false);
  button->setDefault(false);
  QObject::connect(button, &QPushButton::clicked, [this] { Dispatch(OnClick); });
}

AnsiString TButton::Caption() const {
  auto* button = static_cast<QPushButton*>(Widget());
  return button != nullptr ? vcl::FromQString(button->text()) : AnsiString();
}

void TButton::SetCaption(const AnsiString& caption) {
  if (auto* button = static_cast<QPushButton*>(Widget())) button->setText(vcl::ToQString(caption));
}
