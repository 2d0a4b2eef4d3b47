#include "accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "announcement.h"
#include "combo_widget.h"
#include "cp1252.h"
#include "form_widget.h"
#include "line_edit_accessible.h"
#include "widget_access.h"

namespace vcl {
namespace {

// A drop-down combo box: its list (child 0) and its text field (child 1),
// the actions that open and close the list, and a name of its own.
class ComboAccessible : public QAccessibleWidget {
 public:
  explicit ComboAccessible(ComboWidget* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

  int childCount() const override { return Combo()->lineEdit() != nullptr ? 2 : 1; }

  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(Combo()->view());
    if (index == 1 && Combo()->lineEdit() != nullptr) return QAccessible::queryAccessibleInterface(Combo()->lineEdit());
    return nullptr;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    if (child->object() == Combo()->view()) return 0;
    if (Combo()->lineEdit() != nullptr && child->object() == Combo()->lineEdit()) return 1;
    return -1;
  }

  QAccessibleInterface* focusChild() const override { return Combo()->lineEdit() != nullptr ? child(1) : nullptr; }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Combo()->currentText();
    if (t == QAccessible::Name)
      return Combo()->accessibleName().isEmpty() ? Combo()->currentText() : Combo()->accessibleName();
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = Combo()->view()->isVisible();
    s.editable = Combo()->isEditable();
    return s;
  }

  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

  void doAction(const QString& name) override {
    if (name != showMenuAction() && name != pressAction()) return QAccessibleWidget::doAction(name);
    if (Combo()->view()->isVisible()) {
      Combo()->hidePopup();
    } else {
      Combo()->showPopup();
    }
  }

  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  ComboWidget* Combo() const { return static_cast<ComboWidget*>(widget()); }
};

const char* const kLayoutOnly = "vcl_layout_only";

// A widget that only holds others: no name, no relation, which a screen
// reader passes over.
class LayoutOnlyAccessible : public QAccessibleWidget {
 public:
  explicit LayoutOnlyAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Client) {}
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name || t == QAccessible::Description ? QString() : QAccessibleWidget::text(t);
  }
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override {
    return {};
  }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
  if (auto* widget = qobject_cast<QWidget*>(object); widget != nullptr && widget->property(kLayoutOnly).toBool())
    return new LayoutOnlyAccessible(widget);
  if (auto* combo = dynamic_cast<ComboWidget*>(object)) return new ComboAccessible(combo);
  // The form's window is the program's frame (Qt takes a plain top-level
  // widget for a filler), named by its caption.
  if (auto* window = dynamic_cast<FormWidget*>(object)) return new QAccessibleWidget(window, QAccessible::Window);
  if (QAccessibleInterface* edit = LineEditInterface(object)) return edit;
  return AnnouncementInterface(object);
}

// The control that a screen reader was last told has the focus, and when.
QPointer<QObject> focus_told;
QElapsedTimer focus_told_since;

// A field that gains the focus by a Tab has its text selected, and the one
// that loses it deselected: Qt tells both as selection changes, before it
// tells the focus, and Orca says them apart ("Texte désélectionné", "9600
// sélectionné") before it says the field with its selection. A selection
// changed while the field has the focus, and was told so, is told as ever.
void TellOnce(QAccessibleEvent* event) {
  QObject* object = event->object();
  if (event->type() == QAccessible::Focus) {
    focus_told = object;
    focus_told_since.start();
  }
  if (auto* field = qobject_cast<QLineEdit*>(object); field != nullptr &&
                                                      event->type() == QAccessible::TextSelectionChanged &&
                                                      (object != focus_told || !field->hasFocus()))
    return;
  // Qt's own path to the bus, the one it takes with no handler.
  QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(TellOnce);
}

}  // namespace

bool FocusJustTold(const QObject* control) {
  // Orca asks what it says of a focus at once; a second later the operator
  // asks for it again.
  constexpr qint64 kFocusSpeech = 1500;
  return control != nullptr && control == focus_told && focus_told_since.isValid() &&
         focus_told_since.elapsed() < kFocusSpeech;
}

void NameAfter(QWidget* named, const TControl* by) {
  QWidget* shown = WidgetAccess::Of(by);
  if (named == nullptr || shown == nullptr) return;
  const QString name = ToQString(by->GetText());
  named->setAccessibleName(name);
  // The focus goes to an editable combo box's field: it bears the box's name.
  if (auto* combo = qobject_cast<QComboBox*>(named); combo != nullptr && combo->lineEdit() != nullptr)
    combo->lineEdit()->setAccessibleName(name);
  if (auto* label = qobject_cast<QLabel*>(shown)) label->setBuddy(named);
}

void MarkLayoutOnly(QWidget* widget) {
  InstallAccessibleInterfaces();
  widget->setProperty(kLayoutOnly, true);
  // An interface that Qt made before is not this one: asked again, it is.
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
      made != nullptr && dynamic_cast<LayoutOnlyAccessible*>(made) == nullptr)
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void InstallAccessibleInterfaces() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // Asked before Qt's own factory, which the application installed first.
  QAccessible::installFactory(Factory);
  QAccessible::installUpdateHandler(TellOnce);
}

}  // namespace vcl
