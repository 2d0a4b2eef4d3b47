// A handler that waits: Screen's cursor over the whole application, and
// ProcessMessages serving the window meanwhile.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <thread>

#include "tests/vcl/form_fixture.h"

namespace {

class Busy : public TestFormFixture {
 protected:
  void TearDown() override { Screen->SetCursor(crDefault); }
};

TEST_F(Busy, TheHourGlassCoversTheApplicationUntilTheDefaultIsBack) {
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  Screen->SetCursor(crHourGlass);
  Screen->SetCursor(crHourGlass);  // set twice, undone once
  EXPECT_EQ(Screen->Cursor(), crHourGlass);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  Screen->SetCursor(crDefault);
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Busy, ProcessMessagesRunsWhatIsDueAndReturns) {
  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  Application->ProcessMessages();
  EXPECT_TRUE(ran);
  Application->ProcessMessages();  // nothing waiting: returns at once
}

// No handler runs inside the one that waits: a click that comes another way
// than the operator's input (an assistive tool's) is dispatched after it.
TEST_F(Busy, AnEventDuringTheWaitIsDispatchedOnceItIsOver) {
  auto* button = static_cast<QPushButton*>(WidgetOf(form->Press));
  QTimer::singleShot(0, [&] { button->click(); });
  Application->ProcessMessages();
  QTimer::singleShot(0, [&] { button->click(); });
  bool thrown = false;
  try {
    Application->WaitFor([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      throw Exception("gone");
    });
  } catch (const Exception& error) {
    thrown = error.Message == "gone";
  }
  EXPECT_TRUE(thrown) << "the call's exception reaches the caller";
  EXPECT_EQ(form->press_clicks, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(form->press_clicks, 2);
}

// A click that comes from the window system while a handler waits is set
// aside, runs nothing meanwhile, and is taken once the wait is over, as a
// blocked window takes its queued input; the window keeps being served.
TEST_F(Busy, TheOperatorsClickDuringTheWaitIsTakenOnceItIsOver) {
  auto* button = static_cast<QPushButton*>(WidgetOf(form->Press));
  QWindow* window = button->window()->windowHandle();
  ASSERT_NE(window, nullptr);
  const QPoint at = button->mapTo(button->window(), button->rect().center());
  int clicks_meanwhile = -1;
  QTimer::singleShot(20, [&] {
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
    clicks_meanwhile = form->press_clicks;
  });
  Application->WaitFor([] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); });
  EXPECT_EQ(clicks_meanwhile, 0) << "a handler ran inside the one that waits";
  EXPECT_EQ(form->press_clicks, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(form->press_clicks, 1) << "the click was lost";

  // The same through a wait served in many short turns, as the ModemManager
  // wait and the wait for the map's turn serve the window.
  QTimer::singleShot(20, [&] { QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at); });
  for (int turn = 0; turn < 10; ++turn) {
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(form->press_clicks, 1) << "a handler ran inside the one that waits";
  QCoreApplication::processEvents();
  EXPECT_EQ(form->press_clicks, 2) << "the click was lost between two turns";
}

// What another thread queues (a thread of the line with news for the
// window) runs on the window's thread, during a wait too, and goes with the
// main window.
TEST_F(Busy, WhatAThreadQueuesRunsOnTheWindowsThreadDuringAWaitAndGoesWithTheWindow) {
  TTestForm* main = nullptr;
  Application->CreateForm(&main);
  ASSERT_EQ(Application->MainForm(), main);
  std::thread::id ran_on;
  Application->WaitFor([&] {
    Application->Queue([&] { ran_on = std::this_thread::get_id(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  });
  EXPECT_EQ(ran_on, std::this_thread::get_id()) << "not run on the window's thread while it waited";

  bool after_the_window = false;
  std::thread([&] { Application->Queue([&] { after_the_window = true; }); }).join();
  delete main;
  QCoreApplication::processEvents();
  EXPECT_FALSE(after_the_window);
}

// Stands for Qt's accessibility bridge, which joins once the loop runs: it
// takes each key from the window system, asks the screen reader, and gives
// back (posted, no longer from the window system) what the reader let
// through. Here the reader keeps Enter of the keypad, its where-am-I.
class ReaderBridge : public QObject {
 public:
  int asked = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (!key || !event->spontaneous() || qobject_cast<QWindow*>(watched) == nullptr) return false;
    ++asked;
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Enter) QCoreApplication::postEvent(watched, event->clone());
    return true;
  }
};

// The keys of a wait go first to the screen reader, as when the window is
// idle: what it keeps never reaches the window, what it lets through is the
// operator's and waits for the wait's end.
TEST_F(Busy, TheScreenReaderHasItsKeysDuringTheWaitAndKeepsWhatItTakes) {
  auto* button = static_cast<QPushButton*>(WidgetOf(form->Press));
  QWindow* window = button->window()->windowHandle();
  ASSERT_NE(window, nullptr);
  button->window()->activateWindow();
  button->setFocus();
  QCoreApplication::processEvents();
  ReaderBridge bridge;
  qApp->installEventFilter(&bridge);
  int asked_meanwhile = -1, clicks_meanwhile = -1;
  QTimer::singleShot(20, [&] {
    QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(window, Qt::Key_Space);
    QCoreApplication::processEvents();
    asked_meanwhile = bridge.asked;
    clicks_meanwhile = form->press_clicks;
  });
  Application->WaitFor([] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); });
  QCoreApplication::processEvents();
  qApp->removeEventFilter(&bridge);
  EXPECT_EQ(asked_meanwhile, 4) << "the screen reader was not asked during the wait";
  EXPECT_EQ(clicks_meanwhile, 0) << "a handler ran inside the one that waits";
  EXPECT_EQ(form->press_clicks, 1) << "Space, let through, was lost, or Enter, kept, came too";
}

}  // namespace
