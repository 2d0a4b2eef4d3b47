// The cursor says the window waits: "RECEPTEUR" paints its waiting text
// under the hour glass and gives the cursor back when the frame is in;
// "EMETTEUR" gives it back once the line has taken the frame; a start that
// waited for another run's turn on the port map gives it back too.
#include <unistd.h>

#include <QCursor>
#include <QEvent>
#include <QApplication>
#include <QGuiApplication>

#include "devices/devices.h"
#include "tests/support/child_process.h"
#include "tests/system/window_fixture.h"

namespace {

using namespace std::chrono_literals;

// The cursor each time a widget is painted.
class PaintWatcher : public QObject {
 public:
  explicit PaintWatcher(QWidget* watched) : watched_(watched) {}
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (receiver == watched_ && event->type() == QEvent::Paint) {
      const QCursor* cursor = QGuiApplication::overrideCursor();
      busy.push_back(cursor != nullptr && cursor->shape() == Qt::WaitCursor);
    }
    return false;
  }
  std::vector<bool> busy;

 private:
  QWidget* watched_;
};

class BusyCursorTest : public OpenPortTest {};

TEST_F(BusyCursorTest, ReceptionWaitsUnderTheHourGlass) {
  // The received text's box, painted with its waiting text before the read.
  PaintWatcher watcher(WidgetOf(form->Chaine_recue));
  qApp->installEventFilter(&watcher);
  com1->Send("vite\r");
  as_operator::Click(form->Recepteur);
  qApp->removeEventFilter(&watcher);

  ASSERT_FALSE(watcher.busy.empty()) << "the waiting text was not painted before the read";
  EXPECT_TRUE(watcher.busy.front()) << "painted with its own cursor while it waited";
  EXPECT_EQ(Text(form->Chaine_recue), "vite\r");
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(BusyCursorTest, EmissionGivesTheCursorBack) {
  as_operator::Click(form->Emetteur);
  EXPECT_FALSE(com1->Receive(100, 300ms).empty());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(Screen->Cursor(), crDefault);
}

// The window starts while another run of ours holds the map's turn for 1 s.
class StartDuringAnotherRunsTurnTest : public WindowTest {
 protected:
  void BeforeTheWindow() override {
    other = std::make_unique<HoldingChild>([] {
      new win32::PortMapTurn;  // held until the process ends
      alarm(1);
    });
  }
  std::unique_ptr<HoldingChild> other;
};

TEST_F(StartDuringAnotherRunsTurnTest, GivesTheCursorBackOnceItHasItsTurn) {
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(Screen->Cursor(), crDefault);
}

}  // namespace
