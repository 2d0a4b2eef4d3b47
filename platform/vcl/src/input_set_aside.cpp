#include "input_set_aside.h"

#include <QCoreApplication>
#include <QEvent>

namespace vcl {

InputSetAside::InputSetAside() {
  if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);
}

InputSetAside::~InputSetAside() {
  if (QCoreApplication* application = QCoreApplication::instance()) application->removeEventFilter(this);
}

bool InputSetAside::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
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

}  // namespace vcl
