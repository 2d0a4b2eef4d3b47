// The modem lines in the window, on a pseudo-terminal, which has none: "OK"
// says so aloud and in Init_faite's tooltip, a silent reception does not
// guess from lines it cannot read, and a send held back by XOFF says it.
// A pseudo-terminal never changes a line: the window's side of a change is
// driven here by handing its listener a reading from another thread, as
// the line session's watcher does; the watcher itself, on lines that
// change, is shown in the virtual machine (tests/vm/usb_serial_test.cpp).
#include <QAccessible>
#include <QApplication>
#include <QtTest/QTest>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/notifications.h"
#include "tests/system/window_fixture.h"
#include "ui/lines_view.h"
#include "vcl/testing.h"

namespace {

using as_operator::Click;
using namespace std::chrono_literals;

const char kNoLines[] = "Ce port ne donne pas l'état de ses lignes.";

class ModemLinesInTheWindow : public OpenPortTest {
 protected:
  void SetUp() override {
    qApp->installEventFilter(&listener);
    OpenPortTest::SetUp();
  }
  void TearDown() override {
    qApp->removeEventFilter(&listener);
    OpenPortTest::TearDown();
  }
  std::string Description(const TControl* control) {
    return QAccessible::queryAccessibleInterface(WidgetOf(control))->text(QAccessible::Description).toStdString();
  }
  std::string LastSaid() { return listener.said.empty() ? std::string() : listener.said.back(); }
  // A reading handed over from a thread of its own, as the line session
  // hands its watcher's over: through the window's wait.
  void Reading(const ModemLines& lines) {
    std::thread([&] {
      form->State.wait.Tell([this, lines] { form->State.lines_listener->LinesChanged(lines); });
    }).join();
  }
  NotificationListener listener;
};

ModemLines Lines(DWORD status, DWORD dsr) {
  ModemLines lines;
  lines.known = true;
  lines.status = status;
  lines.changes.counted = true;
  lines.changes.dsr = dsr;
  return lines;
}

TEST_F(ModemLinesInTheWindow, OkSaysThePortGivesNoLinesAloudAndInTheTooltip) {
  const std::string said = LastSaid();
  EXPECT_EQ(said.substr(said.size() - std::string(kNoLines).size()), kNoLines) << said;
  EXPECT_EQ(form->Init_faite->Hint().ToUtf8(), kNoLines);
  EXPECT_EQ(Description(form->Init_faite), kNoLines);
  EXPECT_FALSE(form->State.line.Lines().known);
  EXPECT_EQ(form->State.line.Lines().error, ERROR_INVALID_FUNCTION);
  EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(ModemLinesInTheWindow, AroundTheExchangesNothingIsGuessedFromLinesUnknown) {
  Click(form->Recepteur);
  EXPECT_EQ(form->Chaine_recue->Hint().ToUtf8().find("branché"), std::string::npos);
  EXPECT_EQ(LastSaid().find("branché"), std::string::npos) << LastSaid();

  as_operator::ClickRadioItem(form->Conf_protocole, 2);
  Click(form->OK_init);
  com1->Send("\x13");  // XOFF
  std::this_thread::sleep_for(50ms);
  Click(form->Emetteur);
  ASSERT_EQ(messages.Messages().size(), 1u);
  const std::string held = messages.Messages()[0];
  EXPECT_EQ(held.substr(held.size() - std::string(kNoLines).size()), kNoLines) << held;
  com1->Send("\x11");  // XON
}

// The window's half of a change: from another thread to the tooltip and
// to what is said, DSR once at once, then its toggles once a second later.
TEST_F(ModemLinesInTheWindow, AChangeReachesTheTooltipAndDsrIsSaidOnceASecond) {
  ShowLinesAfterOpen(*form, Lines(MS_DSR_ON | MS_CTS_ON, 0), true);
  listener.said.clear();
  Reading(Lines(MS_CTS_ON, 1));
  QTRY_VERIFY_WITH_TIMEOUT(form->Init_faite->Hint().ToUtf8().find("DSR absent") != std::string::npos, 2000);
  EXPECT_NE(Description(form->Init_faite).find("\nDSR absent : l'équipement ne se dit plus prêt (1 changement"),
            std::string::npos)
      << Description(form->Init_faite);
  ASSERT_EQ(listener.said, std::vector<std::string>{"DSR absent : l'équipement ne se dit plus prêt."});

  for (DWORD i = 2; i <= 5; ++i) Reading(Lines(i % 2 == 0 ? MS_DSR_ON | MS_CTS_ON : MS_CTS_ON, i));
  QTest::qWait(300);
  EXPECT_EQ(listener.said.size(), 1u) << "nothing more within the second";
  QTRY_COMPARE_WITH_TIMEOUT(listener.said.size(), size_t{2}, 2000);
  EXPECT_EQ(listener.said[1],
            "DSR absent : l'équipement ne se dit plus prêt (4 changements depuis l'annonce "
            "précédente).");
}

}  // namespace
