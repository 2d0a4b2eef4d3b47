// The window's notifications as they appear, in their words: what the
// accessibility bus tells a screen reader then (the offscreen platform has
// no bus). Installed on the application as an event filter.
#pragma once

#include <gtest/gtest.h>

#include <QAccessible>
#include <QEvent>
#include <QObject>
#include <string>
#include <vector>

class NotificationListener : public QObject {
 public:
  std::vector<std::string> said;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(object);
    if (shown != nullptr && shown->role() == QAccessible::Notification) {
      said.push_back(shown->text(QAccessible::Name).toStdString());
      // Said without the focus moving, and seen by the bus.
      EXPECT_FALSE(shown->state().invisible);
      EXPECT_FALSE(shown->state().focused);
    }
    return false;
  }
};
