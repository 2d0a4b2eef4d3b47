// While a handler waits and the window is served: the operator's input is
// set aside, so that no other handler runs inside the one that waits, and
// given back to the loop once the wait is over (a wait served in many turns
// takes it again at each), as a blocked window takes its queued input
// afterwards. A request to close the window is not input,
// and closes it at once; what was set aside then goes with the window.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

namespace vcl {

class InputSetAside : public QObject {
 public:
  InputSetAside();
  ~InputSetAside() override;
  InputSetAside(const InputSetAside&) = delete;
  InputSetAside& operator=(const InputSetAside&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Kept {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
  };
  std::vector<Kept> kept_;
};

}  // namespace vcl
