// While a handler waits and the window is served: the operator's input is
// set aside, so that no other handler runs inside the one that waits; a
// request to close the window is not input, and closes it at once.
#pragma once

#include <QObject>

namespace vcl {

class InputSetAside : public QObject {
 public:
  InputSetAside();
  ~InputSetAside() override;
  InputSetAside(const InputSetAside&) = delete;
  InputSetAside& operator=(const InputSetAside&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vcl
