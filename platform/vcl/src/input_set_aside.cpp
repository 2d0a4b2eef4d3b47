#include "input_set_aside.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWindow>
#include <memory>
#include <utility>
#include <vector>

#include "vcl/application.h"

namespace vcl {
namespace {

struct Kept {
  QPointer<QObject> receiver;
  std::unique_ptr<QEvent> event;
};

// What the operator does that can start a handler, taken where the window
// system first delivers it (the top-level window), so that given back it is
// routed to the control as it would have been.
bool KeptForLater(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: return true;
    default: return false;
  }
}

// Input with nothing to give back later: a move or a wheel turn is stale
// once the wait is over, and a shortcut comes again with its key.
bool DroppedMeanwhile(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::InputMethod: return true;
    default: return false;
  }
}

// Nested waits: the outermost alone sets input aside and gives it back, so
// that what an inner one gave back is not taken again as new input.
int depth = 0;

class InputFilter : public QObject {
 public:
  explicit InputFilter(QObject* application) : QObject(application) {}
  std::vector<Kept> kept;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (depth == 0) return false;
    const QEvent::Type type = event->type();
    if (DroppedMeanwhile(type)) return true;
    if (!KeptForLater(type)) return false;
    // Kept where it reaches the window: from the window system or the
    // screen reader's bridge, or given back by an earlier wait of the same
    // handler (the ModemManager wait serves the window in many short turns)
    // and so kept again until the loop takes it. What the window routes on
    // to a control was kept there already.
    if (qobject_cast<QWindow*>(watched) != nullptr) kept.push_back({watched, std::unique_ptr<QEvent>(event->clone())});
    return true;
  }
};

// The application's child: gone with it.
QPointer<InputFilter> filter;

}  // namespace

void PlaceInputFilter() {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr || filter != nullptr) return;
  filter = new InputFilter(application);
  application->installEventFilter(filter);
}

InputSetAside::InputSetAside() {
  if (depth++ == 0) PlaceInputFilter();
}

InputSetAside::~InputSetAside() {
  if (--depth > 0 || filter == nullptr) return;
  std::vector<Kept> kept = std::exchange(filter->kept, {});
  if (Application != nullptr && Application->Terminated()) return;
  for (Kept& one : kept)
    if (one.receiver != nullptr) QCoreApplication::postEvent(one.receiver, one.event.release());
}

}  // namespace vcl
