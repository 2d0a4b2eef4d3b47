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
#include "tests/system/window_fixture.h"

namespace {

// The three looks used in the window. EveryControlAtStart turns each into a size and a colour:
// kWindow is 11 pixels and black, kRed 13 and red, kGreen 16 and green.
enum class Font { kWindow, kRed, kGreen };
// Bits tested one by one with &, so kShown is merely the absence of both. A row marked kHidden
// alone still expects its control to be enabled.
enum Flags { kShown = 0, kHidden = 1, kDisabled = 2 };

// One row per control, matched with form->Controls() by index and not by name, so a row out of
// place fails on every field that differs.
struct Expected {
  const char* name;
  const char* kind;
  // Label rows hold 0, 0 here. Those zeros are never compared, as the test measures the caption
  // instead.
  int left, top, width, height;  // a label's size is its caption's, in its face
  int tab_order;                 // -1: none
  const char* text;              // caption or text, UTF-8
  Font font;
  int flags;
};

// In creation order.
const Expected kControls[] = {
    {"Initialiser", "TLabel", 184, 216, 0, 0, -1, "Initialisation ?", Font::kWindow, kShown},
    {"NBcarlus", "TLabel", 88, 323, 0, 0, -1, "Nbre de caractères lus", Font::kWindow, kHidden},
    {"Trame_affichee", "TLabel", 96, 280, 0, 0, -1, "Trame reçue (fin par return)", Font::kWindow, kHidden},
    {"Configuration", "TRadioGroup", 4, 8, 513, 113, 0, "Configuration", Font::kWindow, kShown},
    {"Conf_com", "TComboBox", 8, 32, 81, 21, 1, "Choix COM", Font::kWindow, kShown},
    {"Conf_vitesse", "TRadioGroup", 112, 32, 57, 73, 2, "Vitesse", Font::kWindow, kShown},
    {"Conf_parite", "TRadioGroup", 176, 32, 65, 49, 3, "Parite", Font::kWindow, kShown},
    {"Conf_nbbits", "TRadioGroup", 248, 32, 49, 49, 4, "Nb bits", Font::kWindow, kShown},
    {"Conf_nbstops", "TRadioGroup", 304, 32, 57, 41, 5, "Nb stops", Font::kWindow, kShown},
    {"Conf_protocole", "TRadioGroup", 364, 32, 145, 65, 6, "Conf_protocole", Font::kWindow, kShown},
    {"Edit1", "TEdit", 24, 160, 137, 24, 7, "Configuration choisie : ", Font::kRed, kShown},
    {"Choix_COM", "TEdit", 168, 160, 49, 24, 8, "Choix_COM", Font::kRed, kHidden},
    {"Vitesse_choisie", "TEdit", 224, 160, 41, 24, 9, "9600", Font::kRed, kHidden},
    {"Parite_choisie", "TEdit", 264, 160, 17, 24, 10, "N", Font::kRed, kHidden},
    {"Nbbits_choisi", "TEdit", 280, 160, 17, 24, 11, "8", Font::kRed, kHidden},
    {"Nbstops_choisi", "TEdit", 296, 160, 17, 24, 12, "1", Font::kRed, kHidden},
    {"Protocol_choisi", "TEdit", 320, 160, 177, 24, 13, "ANCUN PROTOCOLE", Font::kRed, kHidden},
    {"OK_init", "TButton", 280, 216, 33, 17, 14, "OK", Font::kWindow, kDisabled},
    {"Init_faite", "TCheckBox", 144, 216, 17, 17, 15, "Init_faite", Font::kWindow, kDisabled},
    {"Chaine_recue", "TEdit", 80, 296, 209, 21, 16, "attente trame terminée par return !!", Font::kWindow, kHidden},
    {"Nbre_car_lus", "TEdit", 208, 323, 25, 21, 17, "Nbre_car_lus", Font::kWindow, kHidden},
    {"OK_emet_trame", "TButton", 392, 335, 49, 25, 18, "Envoi", Font::kGreen, kHidden},
    {"Recepteur", "TButton", 104, 248, 113, 25, 19, "RECEPTEUR", Font::kGreen, kDisabled},
    {"Emetteur", "TButton", 360, 248, 121, 25, 20, "EMETTEUR", Font::kGreen, kDisabled},
    {"Chaine_a_emettre", "TEdit", 312, 296, 177, 21, 21, "Tapez ici votre chaine à émettre", Font::kWindow, kHidden},
};

// The face the window shows: "MS Sans Serif" where the machine has it.
QString ExpectedFamily() {
  // Only the face drawn depends on the machine. The name a control reports stays "MS Sans Serif"
  // even where the substitute is shown.
  return QFontDatabase::hasFamily("MS Sans Serif") ? QStringLiteral("MS Sans Serif")
                                                   : QStringLiteral("Liberation Sans");
}

std::vector<std::string> Items(const TStrings& items) {
  std::vector<std::string> out;
  for (int i = 0; i < items.Count(); ++i) out.push_back(items[i].ToUtf8());
  return out;
}

// Left and Top are relative to the form, since every control is its direct child, so two of these
// rectangles can be compared as they are.
QRect Rect(TControl* control) { return {control->Left(), control->Top(), control->Width(), control->Height()}; }

using WindowLayout = WindowTest;

// Outer and client sizes are both pinned: 554 by 451 outside and 546 by 424 inside leave 8 pixels
// across and 27 down for the frame and title bar.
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
  // An assertion that stops the test, because the loop below indexes Controls() by the table's
  // length and would read past the end of a shorter list.
  ASSERT_EQ(form->Controls().size(), std::size(kControls));
  for (std::size_t i = 0; i < std::size(kControls); ++i) {
    const Expected& e = kControls[i];
    TControl* control = form->Controls()[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(control->Name().ToUtf8(), e.name);
    EXPECT_STREQ(control->Kind(), e.kind);
    // The groups drawn inside Configuration are its siblings, not its children. Conf_com's left of
    // 8 is thus counted from the form, not from Configuration's own left of 4.
    EXPECT_EQ(WidgetOf(control)->parentWidget(), WidgetOf(form.get()));
    EXPECT_EQ(control->GetText().ToUtf8(), e.text);

    // The size is kept positive for Qt and negated for the control: an Emetteur row, kGreen, gives
    // 16 here and a Font().Height of -16.
    const int pixels = e.font == Font::kWindow ? 11 : e.font == Font::kRed ? 13 : 16;
    const TColor colour = e.font == Font::kWindow ? clBlack : e.font == Font::kRed ? clRed : clGreen;
    EXPECT_EQ(control->Font().Name.ToUtf8(), "MS Sans Serif");
    EXPECT_EQ(control->Font().Height, -pixels);
    EXPECT_EQ(control->Font().Color, colour);
    // QFontInfo tells which font was really matched, where the widget's QFont would only repeat
    // what was asked for.
    const QFontInfo face(WidgetOf(control)->font());
    EXPECT_EQ(face.family(), ExpectedFamily());
    EXPECT_EQ(face.pixelSize(), pixels);
    // The Active group is named outright so that a disabled control is judged by its own colour
    // and not by its greyed one.
    const QColor drawn = WidgetOf(control)->palette().color(QPalette::Active, QPalette::WindowText);
    EXPECT_EQ(drawn, colour == clBlack ? QColor(Qt::black) : colour == clRed ? QColor(Qt::red) : QColor(0, 128, 0));

    EXPECT_EQ(control->Left(), e.left);
    EXPECT_EQ(control->Top(), e.top);
    // Compared as std::string, since == on two char pointers would compare addresses. A label may
    // exceed its measured caption by up to 2 pixels but never fall short of it.
    if (std::string(e.kind) == "TLabel") {
      const QFontMetrics metrics(WidgetOf(control)->font());
      const int advance = metrics.horizontalAdvance(QString::fromUtf8(e.text));
      EXPECT_GE(control->Width(), advance);
      EXPECT_LE(control->Width(), advance + 2);
      EXPECT_GE(control->Height(), metrics.height());
      EXPECT_LE(control->Height(), metrics.height() + 2);
    } else {
      EXPECT_EQ(control->Width(), e.width);
      EXPECT_EQ(control->Height(), e.height);
    }
    EXPECT_EQ(control->TabOrder(), e.tab_order);
    EXPECT_EQ(control->Visible(), (e.flags & kHidden) == 0);
    EXPECT_EQ(control->Enabled(), (e.flags & kDisabled) == 0);
    // Visible() is the control's own answer and this is Qt's. Qt says true only once the form
    // itself is shown, which the fixture's SetUp does.
    EXPECT_EQ(WidgetOf(control)->isVisible(), (e.flags & kHidden) == 0);
  }
}

TEST_F(WindowLayout, ItemsAndSelections) {
  using Strings = std::vector<std::string>;
  EXPECT_EQ(Items(form->Conf_com->Items()), (Strings{"COM1", "COM2", "COM3", "COM4"}));
  // The ports the serial code counts as the window's are those the list offers.
  Strings offered;
  for (unsigned n = kFirstPort; n <= kLastPort; ++n) offered.push_back(win32::PortName(n));
  EXPECT_EQ(Items(form->Conf_com->Items()), offered);
  // Nothing is selected yet, so the box shows its text, "Choix COM", instead of an item.
  EXPECT_EQ(form->Conf_com->ItemIndex(), -1);
  EXPECT_EQ(form->Conf_com->ItemHeight(), 13);
  struct Group {
    TRadioGroup* group;
    Strings items;
    int selected;
  } groups[] = {
      {form->Configuration, {}, -1},
      {form->Conf_vitesse, {"9600", "4800", "2400", "1200"}, 0},
      {form->Conf_parite, {"Sans", "Paire", "Impaire"}, 0},
      {form->Conf_nbbits, {"7", "8"}, 1},
      {form->Conf_nbstops, {"1", "2"}, 0},
      {form->Conf_protocole, {"AUCUN", "RTS/CTS et DTR/DSR", "XON/XOFF"}, 0},
  };
  for (const Group& g : groups) {
    SCOPED_TRACE(g.group->Name().ToUtf8());
    EXPECT_EQ(Items(g.group->Items()), g.items);
    EXPECT_EQ(g.group->ItemIndex(), g.selected);
    for (int i = 0; i < static_cast<int>(g.items.size()); ++i) EXPECT_TRUE(ItemWidgetOf(g.group, i)->isVisible());
    // One past the last item must have no widget, which catches a surplus button: index 2 for
    // Conf_nbbits, index 0 for Configuration, which has no items.
    EXPECT_EQ(ItemWidgetOf(g.group, static_cast<int>(g.items.size())), nullptr);
  }
  EXPECT_EQ(form->Init_faite->State(), cbUnchecked);
}

TEST_F(WindowLayout, NoLabelOverlapsAnotherControlAndEveryControlIsInTheClientArea) {
  const QRect client(0, 0, form->ClientWidth(), form->ClientHeight());
  for (TControl* control : form->Controls()) {
    EXPECT_TRUE(client.contains(Rect(control))) << control->Name().ToUtf8();
    // Only labels go on to the overlap check, as the other kinds may overlap by design: the
    // setting groups lie within Configuration's rectangle.
    if (std::string(control->Kind()) != "TLabel") continue;
    // The caption as drawn in the window's face must fit the label.
    EXPECT_LE(WidgetOf(control)->sizeHint().width(), control->Width()) << control->Name().ToUtf8();
    // Hidden controls count too. NBcarlus starts at 88 and Nbre_car_lus at 208 on the same line,
    // so that caption has 120 pixels at most.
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
    // A group is entered at its selected button, so that button stands for it. Configuration has
    // no selection and adds no stop, although its TabOrder is 0.
    if (auto* group = dynamic_cast<TRadioGroup*>(control)) {
      if (group->ItemIndex() >= 0) stops.push_back(ItemWidgetOf(group, group->ItemIndex()));
    } else if (control->TabOrder() >= 0) {
      // Labels, with a tab order of -1, are left out. Hidden and disabled controls stay in,
      // because Qt's chain holds them as well.
      stops.push_back(WidgetOf(control));
    }
  }
  // The chain also passes through widgets that are no stop here, such as the unselected radio
  // buttons, so the walk below keeps only these.
  const std::set<QWidget*> wanted(stops.begin(), stops.end());
  std::vector<QWidget*> chain;
  QWidget* at = stops.front();
  // Qt's focus chain is a ring, so coming back to the first stop ends the walk. The test is at the
  // bottom because the walk also begins there.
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
  // Tab skips what is hidden or disabled, which at start is everything created after Edit1. The
  // last step therefore wraps from Edit1 to Conf_com.
  walk.front()->setFocus();
  QApplication::processEvents();
  for (std::size_t i = 1; i < walk.size(); ++i) {
    // The key goes to whichever widget has the focus now, so each step depends on the one before
    // and a wrong stop shifts those after it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), walk[i]) << "stop " << i;
  }
}

TEST_F(WindowLayout, ClicksOnTheDisabledControlsAtStartDoNothing) {
  for (TControl* control : std::vector<TControl*>{form->OK_init, form->Recepteur, form->Emetteur, form->Init_faite})
    as_operator::Click(control);
  // Runs whatever the clicks may have queued, so that a late effect would show in the checks
  // below.
  QApplication::processEvents();
  EXPECT_EQ(form->Init_faite->State(), cbUnchecked);
  EXPECT_FALSE(form->OK_init->Enabled());
  EXPECT_FALSE(form->Recepteur->Enabled());
  EXPECT_FALSE(form->Emetteur->Enabled());
  for (TControl* view : std::vector<TControl*>{form->Chaine_recue, form->Nbre_car_lus, form->NBcarlus,
                                               form->Trame_affichee, form->Chaine_a_emettre, form->OK_emet_trame})
    EXPECT_FALSE(view->Visible()) << view->Name().ToUtf8();
  // No port was opened and no message shown, so the clicks did not reach the handlers' work
  // either.
  EXPECT_EQ(form->State.line.Port_com(), nullptr);
  EXPECT_TRUE(messages.Messages().empty());
}

}  // namespace
