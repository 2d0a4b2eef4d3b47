// The window as it is at start: every control's kind, place, text, font,
// state, items and tab stop, read back from the real widgets.
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPalette>
#include <QWidget>
#include <QtTest/QTest>
#include <set>
#include <vector>

#include "port_map/ports_found.h"
#include "tests/support/form_description.h"
#include "tests/system/window_fixture.h"

namespace {

// The description the program loads, whose controls are checked against
// the widgets it made of them.
const FormDescription& Description() {
  static const FormDescription description = LinkedFormDescription("TTESTRS232");
  return description;
}

TColor ColourNamed(const std::string& name) {
  if (name == "clRed") return clRed;
  if (name == "clGreen") return clGreen;
  EXPECT_EQ(name, "clBlack");
  return clBlack;
}

// The face the window shows: "MS Sans Serif" where the machine has it.
QString ExpectedFamily() {
  return QFontDatabase::hasFamily("MS Sans Serif") ? QStringLiteral("MS Sans Serif")
                                                   : QStringLiteral("Liberation Sans");
}

std::vector<std::string> Items(const TStrings& items) {
  std::vector<std::string> out;
  for (int i = 0; i < items.Count(); ++i) out.push_back(items[i].ToUtf8());
  return out;
}

QRect Rect(TControl* control) { return {control->Left(), control->Top(), control->Width(), control->Height()}; }

using WindowLayout = WindowTest;

TEST_F(WindowLayout, TheWindow) {
  EXPECT_EQ(form->Caption().ToUtf8(), "Test de Velsorn en win 32 bits");
  EXPECT_EQ(form->Left(), 268);
  EXPECT_EQ(form->Top(), 108);
  EXPECT_EQ(form->Width(), 554);
  EXPECT_EQ(form->Height(), 451);
  EXPECT_EQ(form->ClientWidth(), 546);
  EXPECT_EQ(form->ClientHeight(), 424);
  EXPECT_EQ(form->Color(), clBtnFace);
  EXPECT_EQ(form->Font().Height, -11);
  EXPECT_EQ(form->Controls().size(), 25u);
  EXPECT_EQ(WidgetOf(form.get())->windowType(), Qt::Window);  // a window, not a dialog
}

TEST_F(WindowLayout, EveryControlAtStart) {
  const std::vector<FormBlock>& described = Description().controls;
  ASSERT_EQ(form->Controls().size(), described.size());
  const int window_pixels = -Description().window.Number("Font.Height", 0);
  for (std::size_t i = 0; i < described.size(); ++i) {
    const FormBlock& e = described[i];
    TControl* control = form->Controls()[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(control->Name().ToUtf8(), e.name);
    EXPECT_EQ(control->Kind(), e.kind);
    EXPECT_EQ(WidgetOf(control)->parentWidget(), WidgetOf(form.get()));
    const std::string text = e.Has("Text") ? e.Text("Text") : e.Text("Caption");
    EXPECT_EQ(control->GetText().ToUtf8(), text);

    const int pixels = -e.Number("Font.Height", -window_pixels);
    const TColor colour = ColourNamed(e.Text("Font.Color", "clBlack"));
    EXPECT_EQ(control->Font().Name.ToUtf8(), e.Text("Font.Name", Description().window.Text("Font.Name")));
    EXPECT_EQ(control->Font().Height, -pixels);
    EXPECT_EQ(control->Font().Color, colour);
    const QFontInfo face(WidgetOf(control)->font());
    EXPECT_EQ(face.family(), ExpectedFamily());
    EXPECT_EQ(face.pixelSize(), pixels);
    const QColor drawn = WidgetOf(control)->palette().color(QPalette::Active, QPalette::WindowText);
    EXPECT_EQ(drawn, colour == clBlack ? QColor(Qt::black) : colour == clRed ? QColor(Qt::red) : QColor(0, 128, 0));

    EXPECT_EQ(control->Left(), e.Number("Left", -1));
    EXPECT_EQ(control->Top(), e.Number("Top", -1));
    if (e.kind == "TLabel") {
      // A label's size is its caption's, in its face.
      const QFontMetrics metrics(WidgetOf(control)->font());
      const int advance = metrics.horizontalAdvance(QString::fromStdString(text));
      EXPECT_GE(control->Width(), advance);
      EXPECT_LE(control->Width(), advance + 2);
      EXPECT_GE(control->Height(), metrics.height());
      EXPECT_LE(control->Height(), metrics.height() + 2);
    } else {
      EXPECT_EQ(control->Width(), e.Number("Width", -1));
      EXPECT_EQ(control->Height(), e.Number("Height", -1));
    }
    EXPECT_EQ(control->TabOrder(), e.Number("TabOrder", -1));
    const bool shown = e.Flag("Visible", true);
    EXPECT_EQ(control->Visible(), shown);
    EXPECT_EQ(control->Enabled(), e.Flag("Enabled", true));
    EXPECT_EQ(WidgetOf(control)->isVisible(), shown);
  }
}

TEST_F(WindowLayout, ItemsAndSelections) {
  using Strings = std::vector<std::string>;
  // The ports the serial code counts as the window's are those the list offers.
  Strings offered;
  for (unsigned n = kFirstPort; n <= kLastPort; ++n) offered.push_back(win32::PortName(n));
  EXPECT_EQ(Items(form->Conf_com->Items()), offered);
  EXPECT_EQ(form->Conf_com->ItemIndex(), -1);
  for (const FormBlock& e : Description().controls) {
    if (e.kind == "TComboBox") {
      auto* combo = dynamic_cast<TComboBox*>(form->FindControl(e.name.c_str()));
      ASSERT_NE(combo, nullptr) << e.name;
      EXPECT_EQ(Items(combo->Items()), e.List("Items")) << e.name;
      EXPECT_EQ(combo->ItemHeight(), e.Number("ItemHeight", -1)) << e.name;
    }
    if (e.kind != "TRadioGroup") continue;
    SCOPED_TRACE(e.name);
    auto* group = dynamic_cast<TRadioGroup*>(form->FindControl(e.name.c_str()));
    ASSERT_NE(group, nullptr);
    const Strings items = e.List("Items");
    EXPECT_EQ(Items(group->Items()), items);
    EXPECT_EQ(group->ItemIndex(), e.Number("ItemIndex", -1));
    for (int i = 0; i < static_cast<int>(items.size()); ++i) EXPECT_TRUE(ItemWidgetOf(group, i)->isVisible());
    EXPECT_EQ(ItemWidgetOf(group, static_cast<int>(items.size())), nullptr);
  }
  EXPECT_EQ(form->Init_faite->State(), cbUnchecked);
}

TEST_F(WindowLayout, NoLabelOverlapsAnotherControlAndEveryControlIsInTheClientArea) {
  const QRect client(0, 0, form->ClientWidth(), form->ClientHeight());
  for (TControl* control : form->Controls()) {
    EXPECT_TRUE(client.contains(Rect(control))) << control->Name().ToUtf8();
    if (std::string(control->Kind()) != "TLabel") continue;
    // The caption as drawn in the window's face must fit the label.
    EXPECT_LE(WidgetOf(control)->sizeHint().width(), control->Width()) << control->Name().ToUtf8();
    for (TControl* other : form->Controls()) {
      if (other == control) continue;
      EXPECT_FALSE(Rect(control).intersects(Rect(other)))
          << control->Name().ToUtf8() << " overlaps " << other->Name().ToUtf8();
    }
  }
}

TEST_F(WindowLayout, TabOrderFollowsCreation) {
  // The focus chain holds every windowed control's stop in creation order.
  std::vector<QWidget*> stops;
  for (TControl* control : form->Controls()) {
    if (auto* group = dynamic_cast<TRadioGroup*>(control)) {
      if (group->ItemIndex() >= 0) stops.push_back(ItemWidgetOf(group, group->ItemIndex()));
    } else if (control->TabOrder() >= 0) {
      stops.push_back(WidgetOf(control));
    }
  }
  const std::set<QWidget*> wanted(stops.begin(), stops.end());
  std::vector<QWidget*> chain;
  QWidget* at = stops.front();
  do {
    if (wanted.count(at) != 0) chain.push_back(at);
    at = at->nextInFocusChain();
  } while (at != stops.front());
  EXPECT_EQ(chain, stops);

  // With the keyboard, at start: the box, the five groups, Edit1, round.
  const std::vector<QWidget*> walk = {WidgetOf(form->Conf_com),
                                      ItemWidgetOf(form->Conf_vitesse, 0),
                                      ItemWidgetOf(form->Conf_parite, 0),
                                      ItemWidgetOf(form->Conf_nbbits, 1),
                                      ItemWidgetOf(form->Conf_nbstops, 0),
                                      ItemWidgetOf(form->Conf_protocole, 0),
                                      WidgetOf(form->Edit1),
                                      WidgetOf(form->Conf_com)};
  walk.front()->setFocus();
  QApplication::processEvents();
  for (std::size_t i = 1; i < walk.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), walk[i]) << "stop " << i;
  }
}

TEST_F(WindowLayout, ClicksOnTheDisabledControlsAtStartDoNothing) {
  for (TControl* control : std::vector<TControl*>{form->OK_init, form->Recepteur, form->Emetteur, form->Init_faite})
    as_operator::Click(control);
  QApplication::processEvents();
  EXPECT_EQ(form->Init_faite->State(), cbUnchecked);
  EXPECT_FALSE(form->OK_init->Enabled());
  EXPECT_FALSE(form->Recepteur->Enabled());
  EXPECT_FALSE(form->Emetteur->Enabled());
  for (TControl* view : std::vector<TControl*>{form->Chaine_recue, form->Nbre_car_lus, form->NBcarlus,
                                               form->Trame_affichee, form->Chaine_a_emettre, form->OK_emet_trame})
    EXPECT_FALSE(view->Visible()) << view->Name().ToUtf8();
  EXPECT_EQ(form->State.line.Port_com(), nullptr);
  EXPECT_TRUE(messages.Messages().empty());
}

}  // namespace
