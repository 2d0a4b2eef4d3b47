#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <exception>
#include <thread>
#include <utility>

#include "handler_hold.h"
#include "input_set_aside.h"
#include "vcl/application.h"

// The call runs on a thread of its own so that the window goes on painting
// and answering the accessibility bus (a screen reader reports a program
// that does not answer as dead, and waits with it). The operator's input
// is set aside, and no handler runs, until the call is over; a close request
// ends the loop at once (the call still runs to its end, a read within its
// time-out).
void TApplication::WaitFor(const std::function<void()>& call) {
  if (QCoreApplication::instance() == nullptr) {
    call();
    return;
  }
  const vcl::HandlerHold hold;
  const vcl::InputSetAside aside;
  QEventLoop loop;
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      call();
    } catch (...) {
      failure = std::current_exception();
    }
    // Queued: taken by the loop even when it is not running yet.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

void TApplication::Queue(std::function<void()> call) {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) return;
  // What a thread tells is for the window: it goes with it.
  QMetaObject::invokeMethod(
      application,
      [this, call = std::move(call)] {
        if (main_form_ != nullptr) call();
      },
      Qt::QueuedConnection);
}
