/*
 * Shows the program's cursor as Qt's application-wide override, which crHourGlass alone sets;
 * other values only lift it.
 */
#include "vcl/screen.h"

#include <QCursor>
#include <QGuiApplication>

TScreen* Screen = new TScreen;  // never destroyed, as Application

void TScreen::SetCursor(TCursor cursor) {
  if (cursor == cursor_) return;
  cursor_ = cursor;
  // Without a GUI application the value is kept but nothing is shown.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
  while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
  if (cursor == crHourGlass) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}
