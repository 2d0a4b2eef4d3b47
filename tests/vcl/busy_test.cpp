// A handler that waits: Screen's cursor over the whole application, and
// ProcessMessages serving the window meanwhile.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QTimer>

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

}  // namespace
