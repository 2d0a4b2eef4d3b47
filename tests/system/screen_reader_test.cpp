// The window as a screen reader finds and drives it, in the program's own
// process: what each control is called, and the four steps by the controls'
// accessible actions alone, checked on the line.
#include <QAccessible>
#include <QtTest/QTest>

#include "tests/support/assistive_tool.h"
#include "tests/system/window_fixture.h"

namespace {

namespace tool = as_assistive_tool;
const QString kPress = QAccessibleActionInterface::pressAction();

struct Named {
  const char* control;
  QAccessible::Role role;
  const char* name;  // UTF-8
};

void PrintTo(const Named& n, std::ostream* out) { *out << n.control; }

// Every control that a screen reader stops at, named from what the window
// shows: the label beside it, the group that chooses what it shows, its own
// caption or its text at start.
const Named kNames[] = {
    {"Conf_com", QAccessible::ComboBox, "Choix COM"},
    {"Edit1", QAccessible::EditableText, "Configuration choisie : "},
    {"Choix_COM", QAccessible::EditableText, "Choix COM"},
    {"Vitesse_choisie", QAccessible::EditableText, "Vitesse"},
    {"Parite_choisie", QAccessible::EditableText, "Parite"},
    {"Nbbits_choisi", QAccessible::EditableText, "Nb bits"},
    {"Nbstops_choisi", QAccessible::EditableText, "Nb stops"},
    {"Protocol_choisi", QAccessible::EditableText, "Conf_protocole"},
    {"OK_init", QAccessible::Button, "OK"},
    {"Init_faite", QAccessible::CheckBox, "Initialisation ?"},
    {"Chaine_recue", QAccessible::EditableText, "Trame reçue (fin par return)"},
    {"Nbre_car_lus", QAccessible::EditableText, "Nbre de caractères lus"},
    {"OK_emet_trame", QAccessible::Button, "Envoi"},
    {"Recepteur", QAccessible::Button, "RECEPTEUR"},
    {"Emetteur", QAccessible::Button, "EMETTEUR"},
    {"Chaine_a_emettre", QAccessible::EditableText, "EMETTEUR"},
    {"Conf_vitesse", QAccessible::Grouping, "Vitesse"},
};

class ScreenReaderNames : public WindowTest, public ::testing::WithParamInterface<Named> {};

TEST_P(ScreenReaderNames, EachControlIsNamedByWhatTheWindowShows) {
  QWidget* widget = WidgetOf(form->FindControl(GetParam().control));
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(tool::Role(widget), GetParam().role);
  EXPECT_EQ(tool::Name(widget), GetParam().name);
  // A field's text is one run of attributes from its start to its end: a
  // screen reader that reads it by runs hears it whole.
  if (GetParam().role != QAccessible::EditableText) return;
  QAccessibleInterface* field = QAccessible::queryAccessibleInterface(widget);
  ASSERT_NE(field, nullptr);
  ASSERT_NE(field->textInterface(), nullptr);
  int start = -1, end = -1;
  field->textInterface()->attributes(0, &start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, field->textInterface()->characterCount());
  EXPECT_GT(end, 0);
}

INSTANTIATE_TEST_SUITE_P(Window, ScreenReaderNames, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.control); });

class ScreenReader : public WindowTest {};

TEST_F(ScreenReader, TheWindowIsAFrameNamedByItsCaption) {
  EXPECT_EQ(tool::Role(WidgetOf(form.get())), QAccessible::Window);
  EXPECT_EQ(tool::Name(WidgetOf(form.get())), "Test de Velsorn en win 32 bits");
}

TEST_F(ScreenReader, AChoiceKeepsTheNames) {
  tool::ToggleListItem(form->Conf_com, 2);
  EXPECT_EQ(tool::Name(WidgetOf(form->Conf_com)), "Choix COM");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(WidgetOf(form->Conf_com))->text(QAccessible::Value).toStdString(),
            "COM3");
  EXPECT_EQ(tool::Name(WidgetOf(form->Choix_COM)), "Choix COM");
}

// The settings row, the indicator and the line agree with what the screen
// reader chose: the pseudo-terminal keeps speed, stop bits and XON/XOFF;
// parity and data bits show in the row and the device-control block.
TEST_F(ScreenReader, SettingsChosenByTheirActionsReachTheRowAndTheLine) {
  PtyPort com2(ports, 2);
  tool::ToggleListItem(form->Conf_com, 1);
  tool::ToggleRadioItem(form->Conf_vitesse, 2);
  tool::ToggleRadioItem(form->Conf_parite, 1);
  tool::ToggleRadioItem(form->Conf_nbbits, 0);
  tool::ToggleRadioItem(form->Conf_nbstops, 1);
  tool::ToggleRadioItem(form->Conf_protocole, 2);
  EXPECT_EQ(Text(form->Choix_COM), "COM2");
  EXPECT_EQ(Text(form->Vitesse_choisie), "2400");
  EXPECT_EQ(Text(form->Parite_choisie), "P");
  EXPECT_EQ(Text(form->Nbbits_choisi), "7");
  EXPECT_EQ(Text(form->Nbstops_choisi), "2");
  EXPECT_EQ(Text(form->Protocol_choisi), "Xon / Xoff");
  ASSERT_TRUE(form->OK_init->Enabled());

  tool::DoAction(WidgetOf(form->OK_init), kPress);
  ASSERT_NE(form->State.line.Port_com(), nullptr) << (messages.Messages().empty() ? "" : messages.Messages()[0]);
  ExpectInitialised(true);
  const termios far = com2.FarEndSettings();
  EXPECT_EQ(cfgetospeed(&far), static_cast<speed_t>(B2400));
  EXPECT_TRUE(far.c_cflag & CSTOPB);
  EXPECT_TRUE(far.c_iflag & IXON);
  EXPECT_TRUE(far.c_iflag & IXOFF);
  EXPECT_EQ(form->State.line.Dcb_ligne().Parity, EVENPARITY);
  EXPECT_EQ(form->State.line.Dcb_ligne().ByteSize, 7);

  // A setting changed afterwards withdraws the initialisation, as a click does.
  tool::ToggleRadioItem(form->Conf_vitesse, 0);
  ExpectInitialised(false);
}

TEST_F(ScreenReader, PortTypedByTheToolIsTheOneOpened) {
  PtyPort com3(ports, 3);
  tool::SetComboText(form->Conf_com, "com3");
  EXPECT_EQ(Text(form->Choix_COM), "COM3");
  tool::DoAction(WidgetOf(form->OK_init), kPress);
  ASSERT_NE(form->State.line.Port_com(), nullptr);
  EXPECT_TRUE(form->Recepteur->Enabled());
}

TEST_F(ScreenReader, SendAndReceiveByTheirActions) {
  PtyPort com1(ports, 1);
  tool::ToggleListItem(form->Conf_com, 0);
  tool::DoAction(WidgetOf(form->OK_init), kPress);
  ASSERT_NE(form->State.line.Port_com(), nullptr);

  tool::DoAction(WidgetOf(form->Emetteur), kPress);
  EXPECT_EQ(com1.Receive(33, std::chrono::seconds(2)), "Tapez ici votre chaine \xE0 \xE9mettre\r");
  tool::SetTextContents(WidgetOf(form->Chaine_a_emettre), "Zoé");
  tool::DoAction(WidgetOf(form->Emetteur), kPress);
  EXPECT_EQ(com1.Receive(4, std::chrono::seconds(2)), "Zo\xE9\r");

  com1.Send("OK\r");
  tool::DoAction(WidgetOf(form->Recepteur), kPress);
  EXPECT_EQ(Text(form->Chaine_recue), "OK\r");
  EXPECT_EQ(Text(form->Nbre_car_lus), "3");
  EXPECT_TRUE(messages.Messages().empty());
}

}  // namespace
