#include "announcement.h"

#include <QAccessibleWidget>

#include "cp1252.h"
#include "vcl/form.h"

namespace vcl {
namespace {

const QString kName = QStringLiteral("announcement");

class AnnouncementAccessible : public QAccessibleWidget {
 public:
  explicit AnnouncementAccessible(AnnouncementLabel* label) : QAccessibleWidget(label, QAccessible::Notification) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return static_cast<QLabel*>(widget())->text();
    return QAccessibleWidget::text(t);
  }
};

}  // namespace

AnnouncementLabel::AnnouncementLabel(QWidget* window) : QLabel(window) {
  setObjectName(kName);
  setTextFormat(::Qt::PlainText);
  setGeometry(0, 0, 1, 1);
  hide();
  // Qt asked for the interface while the base was being built, and keeps
  // the plain label's it got: asked again, it is the notification's.
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(this);
      made != nullptr && made->role() != QAccessible::Notification)
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

QAccessibleInterface* AnnouncementInterface(QObject* object) {
  auto* label = dynamic_cast<AnnouncementLabel*>(object);
  return label != nullptr ? new AnnouncementAccessible(label) : nullptr;
}

void Announce(QWidget* window, const QString& text) {
  if (window == nullptr) return;
  // By name and type: the class has no meta-object of its own, so Qt's
  // lookup by type would take any label.
  AnnouncementLabel* label = nullptr;
  for (QLabel* child : window->findChildren<QLabel*>(kName, ::Qt::FindDirectChildrenOnly))
    if ((label = dynamic_cast<AnnouncementLabel*>(child)) != nullptr) break;
  if (label == nullptr) label = new AnnouncementLabel(window);
  // Hidden first, so that the same words said twice appear twice.
  label->hide();
  label->setText(text);
  label->show();
}

}  // namespace vcl

void TForm::Announce(const AnsiString& Text) { vcl::Announce(Widget(), vcl::ToQString(Text)); }
