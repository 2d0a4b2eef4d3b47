// The operator's message box shows the message as written: paths and the
// system's words may hold '<' and '&', which must never be taken for markup.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include "tests/vcl/form_fixture.h"

namespace {

struct MarkupRow {
  const char* what;
  const char* message;  // UTF-8
};

std::ostream& operator<<(std::ostream& out, const MarkupRow& row) { return out << row.what; }

class MessageBoxText : public TestFormFixture, public ::testing::WithParamInterface<MarkupRow> {};

TEST_P(MessageBoxText, ShowsMarkupInAPathAsWritten) {
  Application->SetMessageSink(nullptr);
  const QString message = QString::fromUtf8(GetParam().message);
  QString shown;
  bool plain = false;
  int height = 0;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
      shown = label->text();
      plain = label->textFormat() == Qt::PlainText;
    }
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
    ::testing::Values(
        MarkupRow{"Bold", "Impossible d'ouvrir COM1 (/dev/<b>gras</b>) : aucun périphérique."},
        MarkupRow{"TallImage", "Impossible d'ouvrir COM1 (/tmp/<img src=x width=10 height=700>) : erreur du système."},
        MarkupRow{"Entity", "Impossible d'ouvrir COM1 (/tmp/a&amp;b&lt;c) : erreur du système."},
        MarkupRow{"Table", "<table><tr><td>/dev/ttyS0</td></tr></table>"}),
    [](const ::testing::TestParamInfo<MarkupRow>& info) { return std::string(info.param.what); });

}  // namespace
