// What the window says to a screen reader at each result, without the focus
// moving: the notifications it shows, caught as the accessibility bus would
// get them. And the window served during the read: it paints and answers,
// while no handler runs.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QtTest/QTest>
#include <chrono>
#include <string>
#include <vector>

#include "tests/support/assistive_tool.h"
#include "tests/support/notifications.h"
#include "tests/system/window_fixture.h"
#include "vcl/testing.h"

namespace {

namespace tool = as_assistive_tool;
using as_operator::Click;

class SpokenResults : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    qApp->installEventFilter(&listener);
  }
  void TearDown() override {
    qApp->removeEventFilter(&listener);
    WindowTest::TearDown();
  }
  // What was said since the last look.
  std::vector<std::string> Said() {
    std::vector<std::string> words;
    words.swap(listener.said);
    return words;
  }
  NotificationListener listener;
};

using Words = std::vector<std::string>;

TEST_F(SpokenResults, OkSaysThePortAndTheSettingsApplied) {
  PtyPort com2(ports, 2);
  as_operator::PickComboItem(form->Conf_com, 1);
  as_operator::ClickRadioItem(form->Conf_vitesse, 2);
  as_operator::ClickRadioItem(form->Conf_parite, 1);
  as_operator::ClickRadioItem(form->Conf_nbbits, 0);
  as_operator::ClickRadioItem(form->Conf_nbstops, 1);
  as_operator::ClickRadioItem(form->Conf_protocole, 2);
  Said();
  Click(form->OK_init);
  // A pseudo-terminal has no modem lines, and the result says so.
  EXPECT_EQ(Said(), Words{"COM2 ouvert : 2400 bauds, parité paire, 7 bits de données, 2 bits de stop, "
                          "contrôle de flux XON/XOFF. Ce port ne donne pas l'état de ses lignes."});
  ASSERT_NE(form->State.line.Port_com(), nullptr);
  // Again, the same: said again.
  Click(form->OK_init);
  EXPECT_EQ(Said().size(), 1u);
}

// A refusal is told by its message box, which a screen reader reads whole.
TEST_F(SpokenResults, AFailedOkSaysNothingBesideItsMessage) {
  OpenRefused();
  EXPECT_EQ(Said(), Words{});
}

TEST_F(SpokenResults, EachSendSaysWhatLeftEvenTheSameTwice) {
  PtyPort com1(ports, 1);
  OpenWithSpeed(0);
  Said();
  Click(form->Emetteur);
  Click(form->OK_emet_trame);
  const std::string sent = "Trame émise : Tapez ici votre chaine à émettre, 32 caractères et le retour chariot.";
  EXPECT_EQ(Said(), (Words{sent, sent}));
  as_operator::ClearEdit(form->Chaine_a_emettre);
  Click(form->OK_emet_trame);
  as_operator::TypeIntoEdit(form->Chaine_a_emettre, "A");
  Click(form->OK_emet_trame);
  EXPECT_EQ(Said(),
            (Words{"Trame émise : le retour chariot seul.", "Trame émise : A, 1 caractère et le retour chariot."}));
  // Refused, it is the message that tells.
  as_operator::TypeIntoEdit(form->Chaine_a_emettre, std::string(120, 'x'));
  Click(form->OK_emet_trame);
  EXPECT_EQ(Said(), Words{});
  EXPECT_EQ(messages.Messages().size(), 1u);
}

// The frame as shown, its control bytes heard as pauses, and its count. The
// read lasts its 5 s: meanwhile the window is served (timers run, the
// accessibility interface answers), and an action that comes then waits for
// the read's end, as a key does.
TEST_F(SpokenResults, TheFrameAndItsCountAreSaidWhenTheReadEnds) {
  PtyPort com1(ports, 1);
  OpenWithSpeed(0);
  Said();
  com1.Send("Z\xE9ro\r\n");
  std::string seen_meanwhile, sent_meanwhile = "(not looked at)";
  QTimer::singleShot(300, [&] {
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(WidgetOf(form->Chaine_recue));
    seen_meanwhile = tool::Name(WidgetOf(form->Chaine_recue)) + " | " + shown->text(QAccessible::Value).toStdString();
    tool::DoAction(WidgetOf(form->Emetteur), QAccessibleActionInterface::pressAction());
  });
  QTimer::singleShot(1500, [&] { sent_meanwhile = com1.Receive(33, std::chrono::milliseconds(200)); });
  Click(form->Recepteur);
  EXPECT_EQ(seen_meanwhile, "Trame reçue (fin par return) | attente trame terminée par return (5 sec maxi!!) ");
  EXPECT_EQ(sent_meanwhile, "");
  const std::string frame = "Tapez ici votre chaine \xE0 \xE9mettre\r";
  QTest::qWait(50);
  EXPECT_EQ(com1.Receive(33, std::chrono::seconds(2)), frame);  // "EMETTEUR", once the read was over
  EXPECT_EQ(Said(), (Words{"attente trame terminée par return (5 sec maxi!!) ", "Trame reçue : Zéro, 6 caractères lus.",
                           "Trame émise : Tapez ici votre chaine à émettre, 32 caractères et le retour chariot."}));
}

// What the window shows without the focus moving is said: a frame that the
// box cannot show, an initialisation withdrawn by a change (once: the next
// change has nothing left to withdraw).
TEST_F(SpokenResults, WhatTheWindowShowsAwayFromTheFocusIsSaid) {
  PtyPort com1(ports, 1);
  OpenWithSpeed(0);
  Said();
  com1.Send(std::string("\0abc\r", 5));
  Click(form->Recepteur);
  EXPECT_EQ(Said(),
            (Words{"attente trame terminée par return (5 sec maxi!!) ",
                   "Trame reçue : le champ n'affiche rien, la trame commence par un octet nul, 5 caractères lus."}));
  const std::string withdrawn = "Initialisation annulée : RECEPTEUR et EMETTEUR grisés jusqu'au prochain OK.";
  as_operator::TypeIntoCombo(form->Conf_com, " ");
  EXPECT_EQ(Said(), Words{withdrawn});
  EXPECT_EQ(form->Init_faite->State(), cbUnchecked);
  as_operator::ClickRadioItem(form->Conf_vitesse, 1);
  EXPECT_EQ(Said(), Words{});
  OpenWithSpeed(0);
  Said();
  as_operator::ClickRadioItem(form->Conf_parite, 1);
  EXPECT_EQ(Said(), Words{withdrawn});
}

// The focus goes to the box's field: it bears the box's name. Under the
// arrows of the closed list each port says where it leads.
TEST_F(SpokenResults, ThePortListSaysItsNameAndWhereThePortPickedLeads) {
  auto* combo = static_cast<QComboBox*>(WidgetOf(form->Conf_com));
  EXPECT_EQ(tool::Name(combo->lineEdit()), "Choix COM");
  as_operator::PressKey(form->Conf_com, Qt::Key_Down);
  as_operator::PressKey(form->Conf_com, Qt::Key_Down);
  const Words words = Said();
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0], form->Conf_com->ItemHint(0).ToUtf8());
  EXPECT_EQ(words[1], form->Conf_com->ItemHint(1).ToUtf8());
  EXPECT_NE(words[1].find("COM2"), std::string::npos) << words[1];
  EXPECT_EQ(form->State.settings.Nom_port, "COM2");
}

}  // namespace
