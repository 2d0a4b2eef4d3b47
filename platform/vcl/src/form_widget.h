// The window of a form: a plain top-level widget (not a dialog, so that no
// button is pressed by Enter or Escape) that says when it has been closed.
#pragma once

#include <QCloseEvent>
#include <QWidget>
#include <functional>

namespace vcl {

class FormWidget : public QWidget {
 public:
  FormWidget() = default;
  std::function<void()> on_closed;  // must not throw: it runs inside Qt

 protected:
  void closeEvent(QCloseEvent* event) override {
    QWidget::closeEvent(event);
    if (event->isAccepted() && on_closed) on_closed();
  }
};

}  // namespace vcl
