// Choosing the line settings: what is stored, what the chosen-configuration
// row shows, and the withdrawn initialisation.
#include <ostream>
#include <vector>

#include "tests/system/window_fixture.h"

namespace {
using as_operator::ClickRadioItem;

struct Choice {
  const char* group;
  int index;
  const char* shown;
  // The setting as stored, read back after the click.
  long stored;
};

void PrintTo(const Choice& c, std::ostream* out) { *out << c.group << c.index; }

class LineSettingsTest : public WindowTest, public ::testing::WithParamInterface<Choice> {
 protected:
  // A settings group by its name in the rows: the group, the display of
  // its setting and the setting as stored (0 for the flow control, which
  // stores a label).
  struct Setting {
    TRadioGroup* group;
    TEdit* display;
    long stored;
  };
  Setting Named(const std::string& name) {
    if (name == "vitesse")
      return {form->Conf_vitesse, form->Vitesse_choisie, static_cast<long>(form->State.settings.Vitesse_ligne)};
    if (name == "parite") return {form->Conf_parite, form->Parite_choisie, form->State.settings.Parite_ligne};
    if (name == "nbbits") return {form->Conf_nbbits, form->Nbbits_choisi, form->State.settings.Bits_ligne};
    if (name == "nbstops") return {form->Conf_nbstops, form->Nbstops_choisi, form->State.settings.Stops_ligne};
    return {form->Conf_protocole, form->Protocol_choisi, 0};
  }
  std::vector<TEdit*> Displays() {
    return {form->Choix_COM,     form->Vitesse_choisie, form->Parite_choisie,
            form->Nbbits_choisi, form->Nbstops_choisi,  form->Protocol_choisi};
  }
};

TEST_P(LineSettingsTest, StoresShowsAndWithdrawsTheInitialisation) {
  const Choice& c = GetParam();
  // Away from the item first, so that the click is a real change.
  const int other = c.index == 0 ? 1 : 0;
  ClickRadioItem(Named(c.group).group, other);
  ClickRadioItem(Named(c.group).group, c.index);

  if (std::string(c.group) == "protocole") EXPECT_EQ(form->State.settings.Protocole_ligne, c.shown);
  else EXPECT_EQ(Named(c.group).stored, c.stored);
  EXPECT_EQ(Text(Named(c.group).display), c.shown);
  for (TEdit* display : Displays())
    EXPECT_EQ(display->Visible(), display == Named(c.group).display) << display->Name().ToUtf8();
  ExpectInitialised(false);
  EXPECT_EQ(form->State.settings.Nom_port, "COM1");
}

INSTANTIATE_TEST_SUITE_P(
    EveryItem, LineSettingsTest,
    ::testing::Values(Choice{"vitesse", 0, "9600", 9600}, Choice{"vitesse", 1, "4800", 4800},
                      Choice{"vitesse", 2, "2400", 2400}, Choice{"vitesse", 3, "1200", 1200},
                      Choice{"parite", 0, "N", NOPARITY}, Choice{"parite", 1, "P", EVENPARITY},
                      Choice{"parite", 2, "I", ODDPARITY}, Choice{"nbbits", 0, "7", 7}, Choice{"nbbits", 1, "8", 8},
                      Choice{"nbstops", 0, "1", ONESTOPBIT}, Choice{"nbstops", 1, "2", TWOSTOPBITS},
                      Choice{"protocole", 0, "AUCUN PROTOCOLE", 0}, Choice{"protocole", 1, "RTS/CTS et DTR/DSR", 0},
                      Choice{"protocole", 2, "Xon / Xoff", 0}),
    [](const auto& info) { return std::string(info.param.group) + std::to_string(info.param.index); });

// Nothing selected in a group when its handler runs: nothing is stored, the
// display shows the unchanged setting (parity: keeps its text), and the
// initialisation is withdrawn all the same. No operator action leaves a
// group without a selection, so the handler is called as the group would.
TEST_F(LineSettingsTest, NoItemSelectedStoresNothing) {
  ClickRadioItem(form->Conf_vitesse, 2);
  ClickRadioItem(form->Conf_parite, 2);
  ClickRadioItem(form->Conf_nbstops, 1);
  ClickRadioItem(form->Conf_protocole, 2);
  for (TRadioGroup* group :
       {form->Conf_vitesse, form->Conf_parite, form->Conf_nbbits, form->Conf_nbstops, form->Conf_protocole})
    group->SetItemIndex(-1);
  form->Parite_choisie->SetText("x");

  form->Conf_vitesseClick(form->Conf_vitesse);
  form->Conf_pariteClick(form->Conf_parite);
  form->Conf_nbbitsClick(form->Conf_nbbits);
  form->Conf_nbstopsClick(form->Conf_nbstops);
  form->Conf_protocoleClick(form->Conf_protocole);

  EXPECT_EQ(form->State.settings.Vitesse_ligne, 2400u);
  EXPECT_EQ(form->State.settings.Parite_ligne, ODDPARITY);
  EXPECT_EQ(form->State.settings.Bits_ligne, 8);
  EXPECT_EQ(form->State.settings.Stops_ligne, TWOSTOPBITS);
  EXPECT_EQ(form->State.settings.Protocole_ligne, "Xon / Xoff");
  EXPECT_EQ(Text(form->Vitesse_choisie), "2400");
  EXPECT_EQ(Text(form->Parite_choisie), "x");
  EXPECT_EQ(Text(form->Nbbits_choisi), "8");
  EXPECT_EQ(Text(form->Nbstops_choisi), "2");
  EXPECT_EQ(Text(form->Protocol_choisi), "Xon / Xoff");
  for (TEdit* display : Displays())
    if (display != form->Choix_COM) {
      EXPECT_TRUE(display->Visible());
    }
  ExpectInitialised(false);
}

TEST_F(LineSettingsTest, PortFirstShowsTheWholeRowWithTheFormsTexts) {
  as_operator::PickComboItem(form->Conf_com, 2);
  EXPECT_EQ(form->State.settings.Nom_port, "COM3");
  std::vector<std::string> shown;
  for (TEdit* display : Displays()) {
    EXPECT_TRUE(display->Visible());
    shown.push_back(Text(display));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"COM3", "9600", "N", "8", "1", "ANCUN PROTOCOLE"}));
  ExpectInitialised(false);
}

TEST_F(LineSettingsTest, AnotherSettingFirstShowsOnlyItsDisplay) {
  ClickRadioItem(form->Conf_vitesse, 1);
  EXPECT_EQ(Text(form->Vitesse_choisie), "4800");
  for (TEdit* display : Displays()) EXPECT_EQ(display->Visible(), display == form->Vitesse_choisie);
  EXPECT_TRUE(form->OK_init->Enabled());
}

TEST_F(LineSettingsTest, FlowControlBackToNoneShowsTheStoredLabel) {
  ClickRadioItem(form->Conf_protocole, 2);
  EXPECT_EQ(Text(form->Protocol_choisi), "Xon / Xoff");
  ClickRadioItem(form->Conf_protocole, 0);
  EXPECT_EQ(Text(form->Protocol_choisi), "AUCUN PROTOCOLE");
}

TEST_F(LineSettingsTest, KeyboardChoiceGoesThroughTheSameHandler) {
  ClickRadioItem(form->Conf_vitesse, 0);
  as_operator::PressRadioKey(form->Conf_vitesse, Qt::Key_Down);
  EXPECT_EQ(form->Conf_vitesse->ItemIndex(), 1);
  EXPECT_EQ(form->State.settings.Vitesse_ligne, 4800u);
  EXPECT_EQ(Text(form->Vitesse_choisie), "4800");
}

// Typing into the port box: every edit is one change, the port follows only
// an item the box reports as selected, and the display shows the port held
// in the settings, never the typed text.
TEST_F(LineSettingsTest, TypingIntoThePortBox) {
  int changes = 0;
  const TNotifyEvent handler = form->Conf_com->OnChange;
  form->Conf_com->OnChange = [&](TObject* sender) {
    ++changes;
    handler(sender);
  };
  as_operator::PickComboItem(form->Conf_com, 1);
  ASSERT_EQ(changes, 1);
  ASSERT_EQ(form->State.settings.Nom_port, "COM2");

  changes = 0;
  as_operator::PressKey(form->Conf_com, Qt::Key_Backspace);  // "COM"
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(form->Conf_com->ItemIndex(), -1);
  EXPECT_EQ(form->State.settings.Nom_port, "COM2");
  EXPECT_EQ(Text(form->Choix_COM), "COM2");

  as_operator::TypeIntoCombo(form->Conf_com, "4");  // "COM4", an item
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(form->Conf_com->ItemIndex(), 3);
  EXPECT_EQ(form->State.settings.Nom_port, "COM4");

  as_operator::TypeIntoCombo(form->Conf_com, " é x");
  EXPECT_EQ(changes, 6);
  EXPECT_EQ(form->Conf_com->ItemIndex(), -1);
  EXPECT_EQ(form->State.settings.Nom_port, "COM4");
  EXPECT_EQ(Text(form->Choix_COM), "COM4");
  ExpectInitialised(false);
}
}  // namespace

namespace {
// The heading and the display edits are edits like any other, but nothing
// reads them: what the operator types there changes nothing.
TEST_F(LineSettingsTest, TextTypedIntoTheRowChangesNothing) {
  as_operator::PickComboItem(form->Conf_com, 1);
  for (TEdit* edit : {form->Edit1, form->Choix_COM, form->Vitesse_choisie, form->Protocol_choisi}) {
    as_operator::ClearEdit(edit);
    as_operator::TypeIntoEdit(edit, "COM4 1200");
  }
  EXPECT_EQ(form->State.settings.Nom_port, "COM2");
  EXPECT_EQ(form->State.settings.Vitesse_ligne, 9600u);
  EXPECT_EQ(form->State.settings.Protocole_ligne, "AUCUN PROTOCOLE");
  EXPECT_EQ(form->Init_faite->State(), cbUnchecked);
  EXPECT_FALSE(form->Recepteur->Enabled());
}
}  // namespace
