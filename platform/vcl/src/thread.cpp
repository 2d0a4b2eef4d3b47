#include "vcl/thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include "guard.h"

void TThread::ForceQueue(TThread*, const std::function<void()>& method, int delay_ms) {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) return;
  // The timer is made on the GUI thread, where its event loop runs.
  QMetaObject::invokeMethod(
      application,
      [method, delay_ms] {
        if (delay_ms <= 0) {
          vcl::RunGuarded(method);
          return;
        }
        QTimer::singleShot(delay_ms, QCoreApplication::instance(), [method] { vcl::RunGuarded(method); });
      },
      Qt::QueuedConnection);
}
