// What a form says to a screen reader without moving the focus: a label of
// the notification role, drawn nowhere, shown afresh for each announcement
// (Orca speaks a notification as it appears; Qt 6.4 gives no live region and
// drops alerts on Linux).
#pragma once

#include <QLabel>

class QAccessibleInterface;
class QObject;

namespace vcl {

class AnnouncementLabel : public QLabel {
 public:
  explicit AnnouncementLabel(QWidget* window);

 protected:
  void paintEvent(QPaintEvent*) override {}
};

// The label's accessible interface, or nullptr for any other object.
QAccessibleInterface* AnnouncementInterface(QObject* object);

// Says `text` through the window's announcement label, made on first use.
void Announce(QWidget* window, const QString& text);

}  // namespace vcl
