// A control's hint: its tooltip, and the description a screen reader reads.
// Text that looks like markup is shown as written, and a byte of code page
// 1252 comes out as its character.
#include <gtest/gtest.h>

#include <QTextDocument>
#include <QWidget>

#include "tests/vcl/form_fixture.h"

namespace {

using Hint = TestFormFixture;

TEST_F(Hint, IsTheTooltipAndTheDescriptionShownAsWritten) {
  QWidget* entry = WidgetOf(form->Entry);
  const char* plain = "41 42 00 43 0D \x97 5 octets";
  form->Entry->SetHint(plain);
  EXPECT_EQ(entry->toolTip(), QString::fromUtf8("41 42 00 43 0D — 5 octets"));
  EXPECT_EQ(entry->accessibleDescription(), entry->toolTip());
  EXPECT_EQ(form->Entry->Hint(), AnsiString(plain));

  const char* markup = "<b>3C 62 3E</b> & <img src=x height=700>";
  form->Entry->SetHint(markup);
  QTextDocument tip;
  tip.setHtml(entry->toolTip());
  EXPECT_EQ(tip.toPlainText(), QString(markup));
  EXPECT_EQ(entry->accessibleDescription(), QString(markup));

  form->Entry->SetHint("");
  EXPECT_TRUE(entry->toolTip().isEmpty());
  EXPECT_TRUE(entry->accessibleDescription().isEmpty());
}

}  // namespace
