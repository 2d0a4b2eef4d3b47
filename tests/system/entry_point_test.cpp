// The entry point as the program runs it: WinMain with the real window, or
// with a description that cannot be loaded.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

#include "win32/win32.h"
#include "ui/TestRS.h"
#include "vcl/testing.h"

namespace {
std::vector<std::string> shown_messages;
QStringList arguments_seen;
bool window_was_visible = false;

// Runs as the application object comes up: notes what Qt was given, and
// closes the window once the loop has shown it, as the operator would.
void WhenQtStarts() {
  arguments_seen = QCoreApplication::arguments();
  QTimer::singleShot(0, [] {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->isVisible()) {
        window_was_visible = true;
        window->close();
      }
  });
}
}  // namespace

TEST(EntryPoint, RunsTheWindowUntilClosedAndEndsWithZero) {
  qAddPreRoutine(WhenQtStarts);
  SetMessageSink([](const AnsiString& m) { shown_messages.push_back(m.ToUtf8()); });

  const int code = WinMain(nullptr, nullptr, const_cast<LPSTR>("-platform xcb --reverse"), SW_SHOWNORMAL);

  EXPECT_EQ(code, 0);
  EXPECT_EQ(arguments_seen.size(), 1) << "no argument reaches Qt";
#ifdef BROKEN_DESCRIPTION
  EXPECT_FALSE(window_was_visible);
  ASSERT_EQ(shown_messages.size(), 1u);
  EXPECT_NE(shown_messages[0].find("TSlider"), std::string::npos) << shown_messages[0];
  EXPECT_NE(shown_messages[0].find("9"), std::string::npos) << "names the line: " << shown_messages[0];
#else
  EXPECT_TRUE(window_was_visible);
  EXPECT_TRUE(shown_messages.empty());
#endif
}
