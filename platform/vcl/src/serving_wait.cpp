#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <exception>
#include <thread>

#include "handler_hold.h"
#include "vcl/application.h"

// The call runs on a thread of its own so that the window goes on painting
// and answering the accessibility bus (a screen reader reports a program
// that does not answer as dead, and waits with it). The operator's input
// stays queued for the loop, and no handler runs, until the call is over.
void TApplication::WaitFor(const std::function<void()>& call) {
  if (QCoreApplication::instance() == nullptr) {
    call();
    return;
  }
  const vcl::HandlerHold hold;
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
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
  if (failure) std::rethrow_exception(failure);
}
