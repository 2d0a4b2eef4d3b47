#include "handler_hold.h"

#include <QPointer>
#include <QTimer>
#include <utility>
#include <vector>

namespace vcl {
namespace {

// The GUI thread's alone.
int holds = 0;
struct Waiting {
  QPointer<QObject> context;
  std::function<void()> dispatch;
};
std::vector<Waiting> waiting;

}  // namespace

HandlerHold::HandlerHold() { ++holds; }

HandlerHold::~HandlerHold() {
  if (--holds > 0) return;
  // Posted, not run: the handler that waited goes on first.
  for (Waiting& event : std::exchange(waiting, {}))
    if (event.context != nullptr) QTimer::singleShot(0, event.context, std::move(event.dispatch));
}

bool HandlersHeld() { return holds > 0; }

void DispatchLater(QObject* context, std::function<void()> dispatch) {
  waiting.push_back({context, std::move(dispatch)});
}

}  // namespace vcl
