// The operator's message box shows the message as written: paths and the
// system's words may hold '<' and '&', which must never be taken for markup.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include "tests/vcl/form_fixture.h"
#include "vcl/testing.h"

namespace {

struct MarkupRow {
  // Names the test, and so must be unique and hold only letters, digits or underscores.
  const char* what;
  const char* message;  // UTF-8
};

// gtest prints a failing row through this instead of dumping its bytes.
std::ostream& operator<<(std::ostream& out, const MarkupRow& row) { return out << row.what; }

class MessageBoxText : public TestFormFixture, public ::testing::WithParamInterface<MarkupRow> {};

TEST_P(MessageBoxText, ShowsMarkupInAPathAsWritten) {
  SetMessageSink(nullptr);
  const QString message = QString::fromUtf8(GetParam().message);
  QString shown;
  bool plain = false;
  int height = 0;
  // Set before ShowMessage, which does not return until the box closes: the timer fires inside the
  // box's loop, reads what is needed, then closes it.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    // The label is found by the object name Qt gives it; if there is none, shown stays empty and
    // the comparison below fails.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
      shown = label->text();
      // text() gives back the source string whatever the format, so only the format tells whether
      // tags are drawn as written.
      plain = label->textFormat() == Qt::PlainText;
    }
    // The TallImage row asks for an image 700 px high: were it drawn, the box would pass the 300
    // px allowed below.
    height = box->sizeHint().height();
    box->accept();
  });
  Application->ShowMessage(AnsiString::FromUtf8(GetParam().message));
  EXPECT_EQ(shown, message);
  EXPECT_TRUE(plain) << "the label may take the text for rich text";
  EXPECT_LT(height, 300) << "the box outgrows the screen";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, MessageBoxText,
    ::testing::Values(MarkupRow{"Bold", "Impossible d'ouvrir COM1 (/dev/<b>gras</b>) : aucun périphérique."},
                      MarkupRow{"TallImage",
                                "Impossible d'ouvrir COM1 (/tmp/<img src=x width=10 height=700>) : erreur du système."},
                      MarkupRow{"Entity", "Impossible d'ouvrir COM1 (/tmp/a&amp;b&lt;c) : erreur du système."},
                      MarkupRow{"Table", "<table><tr><td>/dev/ttyS0</td></tr></table>"}),
    [](const ::testing::TestParamInfo<MarkupRow>& info) { return std::string(info.param.what); });

// 400 holders once made a box 1,516 px high, its button off the screen:
// the text scrolls instead, whole, and the accessibility bus reads it whole.
// So for a line wider than the screen.
struct OversizeRow {
  const char* what;
  QString message;
};

std::ostream& operator<<(std::ostream& out, const OversizeRow& row) { return out << row.what; }

// One heading and 400 numbered lines, 401 in all, the last for pid 400.
QString ManyLines() {
  QString message = QStringLiteral("Il est tenu par :");
  for (int line = 1; line <= 400; ++line) message += QStringLiteral("\nporteur-essai (pid %1)").arg(line);
  return message;
}

class OversizeMessage : public TestFormFixture, public ::testing::WithParamInterface<OversizeRow> {};

TEST_P(OversizeMessage, ScrollsWithItsButtonOnTheScreen) {
  SetMessageSink(nullptr);
  const QString& message = GetParam().message;
  QRect box_area, button_area, screen_area;
  QString text, read;
  bool text_shown = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
      text_shown = label->isVisible() && label->text() == box->text();
    screen_area = box->screen()->availableGeometry();
    box_area = box->frameGeometry();
    // Without an OK button the area stays null, which contains() refuses, so the check below
    // fails.
    if (QAbstractButton* ok = box->button(QMessageBox::Ok))
      button_area = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
    text = box->text();
    // The accessible value must be the entire message, not just the part scrolled into view.
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box))
      read = accessible->text(QAccessible::Value);
    box->accept();
  });
  // toStdString() gives UTF-8, hence FromUtf8.
  Application->ShowMessage(AnsiString::FromUtf8(message.toStdString()));
  // Stops here if the timer found no box; the later checks would only repeat that failure.
  ASSERT_FALSE(box_area.isEmpty()) << "no box came";
  EXPECT_TRUE(screen_area.contains(box_area)) << "the box is off the screen";
  EXPECT_TRUE(screen_area.contains(button_area)) << "the OK button is off the screen";
  EXPECT_TRUE(text_shown) << "the text does not show";
  EXPECT_EQ(text, message);
  EXPECT_EQ(read, message);
}

// 400 letters without a space leave no word boundary to wrap at, so that row tests the width as
// the other tests the height.
INSTANTIATE_TEST_SUITE_P(
    Messages, OversizeMessage,
    ::testing::Values(OversizeRow{"FourHundredLines", ManyLines()},
                      OversizeRow{"OneLongWord", QStringLiteral("Impossible d'ouvrir COM1 (/dev/") +
                                                     QString(400, QLatin1Char('x')) + QStringLiteral(")")}),
    [](const ::testing::TestParamInfo<OversizeRow>& info) { return std::string(info.param.what); });

}  // namespace
