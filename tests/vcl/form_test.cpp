// The window itself: its frame, its keys, its painting and its loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest/QTest>

#include "tests/vcl/form_fixture.h"
#include "vcl/testing.h"

namespace {

using namespace as_operator;
using Form = TestFormFixture;

// SetBounds takes the outer size, and the client area is what a classic frame leaves: 554 - 2 * 4
// = 546 across, 451 - (4 + 19 + 4) = 424 down.
TEST_F(Form, OuterSizeIsTheClientAreaAndAClassicFrame) {
  form->SetBounds(268, 108, 554, 451);
  EXPECT_EQ(form->ClientWidth(), 546);
  EXPECT_EQ(form->ClientHeight(), 424);
  EXPECT_EQ(form->Width(), 554);
  EXPECT_EQ(form->Height(), 451);
  EXPECT_EQ(form->Left(), 268);
  EXPECT_EQ(form->Top(), 108);
}

TEST_F(Form, EnterAndEscapeInAnEditPressNoButton) {
  for (TControl* target : std::initializer_list<TControl*>{form->Entry, form->Choice}) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
      PressKey(target, key);
      // A click that the key had posted rather than made at once is delivered here, before the
      // count is read.
      QApplication::processEvents();
    }
  }
  EXPECT_EQ(form->press_clicks, 0);
  EXPECT_TRUE(form->Visible());  // Escape does not close the window either
}

// A control's own visibility and state, whether its window shows or not:
// hidden in a window not yet shown, shown again once it shows.
TEST(ControlState, IsTheControlsOwnWhetherItsWindowShowsOrNot) {
  Application->Initialize();
  TTestForm form(nullptr);
  form.LoadDescription(TTestForm::Published());
  form.Entry->Hide();
  form.Press->SetEnabled(false);
  EXPECT_FALSE(form.Visible());
  EXPECT_FALSE(form.Entry->Visible());
  EXPECT_TRUE(form.Choice->Visible());
  EXPECT_FALSE(form.Press->Enabled());

  as_operator::ShowForm(&form);
  EXPECT_FALSE(form.Entry->Visible());
  // Qt's isVisible() also needs the parents shown, so the widgets are asked only once the window
  // is up; before that it would be false for Choice too.
  EXPECT_FALSE(WidgetOf(form.Entry)->isVisible());
  EXPECT_TRUE(WidgetOf(form.Choice)->isVisible());
  form.Entry->Show();
  EXPECT_TRUE(WidgetOf(form.Entry)->isVisible());
  EXPECT_FALSE(WidgetOf(form.Press)->isEnabled());
}

TEST_F(Form, ResizingMovesAndResizesNoControl) {
  std::vector<QRect> before;
  // Geometries are kept by position in Controls() and are relative to the parent, so Controls()
  // must give the same order at each call.
  for (TControl* control : form->Controls()) before.push_back(WidgetOf(control)->geometry());
  for (QSize size : {QSize(900, 700), QSize(120, 80), QSize(546, 424)}) {
    WidgetOf(form.get())->resize(size);
    QApplication::processEvents();
    for (std::size_t i = 0; i < before.size(); ++i)
      EXPECT_EQ(WidgetOf(form->Controls()[i])->geometry(), before[i]) << i << " at " << size.width();
  }
}

// Counts what reaches an object.
struct EventCounter : QObject {
  // Paints are those of a widget this is installed on as a filter; posted counts user events sent
  // to the counter itself.
  int paints = 0, posted = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) ++posted;
    return QObject::event(event);
  }
};

TEST_F(Form, RepaintPaintsNowWithoutDispatchingEvents) {
  EventCounter counter;
  WidgetOf(form->Entry)->installEventFilter(&counter);
  // The queued event is the probe: had Repaint() run the event loop, posted would be 1 before
  // processEvents().
  QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
  form->Entry->SetText("changé");
  form->Entry->Repaint();
  EXPECT_GE(counter.paints, 1);
  EXPECT_EQ(counter.posted, 0);  // the queue is as it was
  QApplication::processEvents();
  EXPECT_EQ(counter.posted, 1);
  WidgetOf(form->Entry)->removeEventFilter(&counter);
}

TEST_F(Form, TheDefaultMessageIsAModalBoxTitledWithTheMainWindowsCaption) {
  SetMessageSink(nullptr);
  TTestForm* main = nullptr;
  // The fixture's form is not made by CreateForm, so main becomes the main window whose caption
  // the box takes.
  Application->CreateForm(&main);
  QString title, text;
  // ShowMessage blocks until the box is closed, so the timer is set first and fires in the box's
  // own loop; accept() then lets the call return.
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      title = box->windowTitle();
      text = box->text();
      box->accept();
    }
  });
  Application->ShowMessage(AnsiString::FromUtf8("Port ouvert à 9600"));
  EXPECT_EQ(title, QString::fromUtf8("Essai é €"));
  EXPECT_EQ(text, QString::fromUtf8("Port ouvert à 9600"));
  delete main;
  EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST(Run, ReturnsAtOnceWithoutAForm) {
  Application->Initialize();
  Application->Run();
  EXPECT_EQ(Application->MainForm(), nullptr);
  for (const QWidget* window : QApplication::topLevelWidgets())
    EXPECT_FALSE(window->isVisible()) << "Run showed a window";
}

TEST(Run, ShowsTheMainWindowUntilItIsClosedThenDestroysTheForms) {
  Application->Initialize();
  TTestForm* main = nullptr;
  TTestForm* other = nullptr;
  Application->CreateForm(&main);
  Application->CreateForm(&other);
  ASSERT_EQ(Application->MainForm(), main);
  bool shown = false;
  // Both closes happen inside Run's loop, the main window's one timer later, so that the other
  // window's close has been handled by then.
  QTimer::singleShot(0, [&] {
    shown = main->Visible();
    other->Show();
    WidgetOf(other)->close();  // another window closing ends nothing
    QTimer::singleShot(0, [&] { WidgetOf(main)->close(); });
  });
  Application->Run();
  EXPECT_TRUE(shown);
  // Run has destroyed both forms by now, so the checks ask Application and leave main and other
  // alone.
  EXPECT_EQ(Application->ComponentCount(), 0);
  EXPECT_EQ(Application->MainForm(), nullptr);
  EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

}  // namespace
