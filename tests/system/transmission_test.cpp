// "EMETTEUR" and "Envoi": the send box's text in code page 1252 and a CR,
// byte for byte at the far end, or nothing and a message.
#include <chrono>
#include <ostream>
#include <thread>

#include "tests/system/window_fixture.h"

namespace {
using as_operator::Click;
using namespace std::chrono_literals;

class TransmissionTest : public OpenPortTest {
 protected:
  void Type(const std::string& utf8) {
    as_operator::ClearEdit(form->Chaine_a_emettre);
    as_operator::TypeIntoEdit(form->Chaine_a_emettre, utf8);
  }
  std::string Arrived(size_t at_most = 400) { return com1->Receive(at_most, 300ms); }
};

TEST_F(TransmissionTest, FirstClickSendsTheInitialTextAndShowsTheSendView) {
  form->Chaine_recue->Show();
  Click(form->Emetteur);
  EXPECT_EQ(Arrived(), "Tapez ici votre chaine \xE0 \xE9mettre\r");
  EXPECT_TRUE(form->Chaine_a_emettre->Visible());
  EXPECT_TRUE(form->OK_emet_trame->Visible());
  for (TControl* hidden :
       std::initializer_list<TControl*>{form->Chaine_recue, form->Nbre_car_lus, form->Trame_affichee, form->NBcarlus})
    EXPECT_FALSE(hidden->Visible()) << hidden->Name().ToUtf8();
  EXPECT_TRUE(messages.Messages().empty());
}

struct Frame {
  const char* name;
  std::string typed;  // UTF-8
  std::string wire;   // the bytes expected at the far end
};

void PrintTo(const Frame& frame, std::ostream* out) { *out << frame.name; }

class FrameTest : public TransmissionTest, public ::testing::WithParamInterface<Frame> {};

TEST_P(FrameTest, ArrivesByteForByte) {
  Click(form->Emetteur);
  Arrived();
  Type(GetParam().typed);
  Click(form->Emetteur);
  EXPECT_EQ(Arrived(), GetParam().wire);
  EXPECT_TRUE(messages.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Texts, FrameTest,
                         ::testing::Values(Frame{"Empty", "", "\r"}, Frame{"AT", "AT", "AT\r"},
                                           Frame{"Accents", "Zoé à l'été €", "Zo\xE9 \xE0 l'\xE9t\xE9 \x80\r"},
                                           Frame{"NinetyEight", std::string(98, 'z'), std::string(98, 'z') + "\r"}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a frame cannot carry is refused whole: nothing goes out.
TEST_F(TransmissionTest, TooLongOrUnsendableTextSendsNothingAndSaysWhy) {
  struct Case {
    std::string typed, says;
  };
  for (const Case& c : {Case{std::string(99, 'z'), "99 caractères"}, Case{"abc Ω", "U+03A9"}}) {
    Type(c.typed);
    const size_t before = messages.Messages().size();
    Click(form->Emetteur);
    EXPECT_EQ(Arrived(), "") << c.typed;
    ASSERT_EQ(messages.Messages().size(), before + 1);
    EXPECT_NE(messages.Messages().back().find(c.says), std::string::npos) << messages.Messages().back();
    EXPECT_NE(messages.Messages().back().find("Rien n'a été envoyé"), std::string::npos);
    EXPECT_EQ(as_operator::EditText(form->Chaine_a_emettre), c.typed) << "the operator's text is kept";
  }
}

// A NUL would end the frame where it stands, the rest lost without a word:
// such a text is refused whole, and the message says where the NUL is.
struct NulRow {
  const char* name;
  std::string pasted;  // UTF-8
  const char* says;
};

std::ostream& operator<<(std::ostream& out, const NulRow& row) { return out << row.name; }

class NulTest : public TransmissionTest, public ::testing::WithParamInterface<NulRow> {};

TEST_P(NulTest, RefusesTheTextWholeAndSaysWhereTheNulIs) {
  as_operator::PasteIntoEdit(form->Chaine_a_emettre, GetParam().pasted);
  ASSERT_EQ(as_operator::EditText(form->Chaine_a_emettre), GetParam().pasted) << "the box did not take the NUL";
  Click(form->Emetteur);
  EXPECT_EQ(Arrived(), "");
  ASSERT_EQ(messages.Messages().size(), 1u);
  const std::string& message = messages.Messages()[0];
  EXPECT_NE(message.find("Rien n'a été envoyé"), std::string::npos) << message;
  EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
  EXPECT_NE(message.find("NUL"), std::string::npos) << message;
  EXPECT_EQ(as_operator::EditText(form->Chaine_a_emettre), GetParam().pasted) << "the operator's text is kept";
}

using namespace std::string_literals;
INSTANTIATE_TEST_SUITE_P(Pasted, NulTest,
                         ::testing::Values(NulRow{"First", "\0ABCD"s, "caractère n° 1 "},
                                           NulRow{"Inside", "AB\0CD"s, "caractère n° 3 "},
                                           NulRow{"Last", "ABCD\0"s, "caractère n° 5 "},
                                           NulRow{"Alone", "\0"s, "caractère n° 1 "},
                                           NulRow{"AfterAnAccent", "é\0"s, "caractère n° 2 "}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransmissionTest, EnvoiAndRepeatedClicksSendTheSameFrame) {
  Type("AT");
  Click(form->Emetteur);
  Click(form->Emetteur);
  Click(form->OK_emet_trame);
  EXPECT_EQ(Arrived(), "AT\rAT\rAT\r");
  EXPECT_TRUE(form->Chaine_a_emettre->Visible());
}

// A settings change leaves the send view up, but "Envoi" sends nothing
// until "OK" has applied the new settings.
TEST_F(TransmissionTest, EnvoiWaitsForTheNewSettingsToBeApplied) {
  Type("AT");
  Click(form->Emetteur);
  ASSERT_EQ(Arrived(), "AT\r");
  as_operator::ClickRadioItem(form->Conf_vitesse, 2);
  ASSERT_TRUE(form->OK_emet_trame->Visible());
  Click(form->OK_emet_trame);
  EXPECT_EQ(Arrived(), "");
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("réglages ont changé"), std::string::npos) << messages.Messages()[0];

  Click(form->OK_init);
  Click(form->Emetteur);
  Click(form->OK_emet_trame);
  EXPECT_EQ(Arrived(), "AT\rAT\r");
}

// The box keeps its text while the receive view has it hidden.
TEST_F(TransmissionTest, AfterAReceptionSendsWhatTheBoxHeld) {
  Type("AT");
  com1->Send(std::string(100, 'r'));  // the reception ends at once
  Click(form->Recepteur);
  ASSERT_FALSE(form->Chaine_a_emettre->Visible());
  Click(form->Emetteur);
  EXPECT_EQ(Arrived(), "AT\r");
}

TEST_F(TransmissionTest, AFarEndThatIsGoneIsReported) {
  com1->HangUp();
  Click(form->Emetteur);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("Envoi impossible"), std::string::npos) << messages.Messages()[0];
  EXPECT_NE(messages.Messages()[0].find("COM1"), std::string::npos);
}
}  // namespace

namespace {
// The peer holds our output back with XOFF: the send gives up after its
// bound and says so, and the port still opens again afterwards.
TEST_F(TransmissionTest, OutputHeldByXoffIsReportedAfterItsBound) {
  as_operator::ClickRadioItem(form->Conf_protocole, 2);
  Click(form->OK_init);
  ASSERT_NE(form->State.line.Port_com(), nullptr);
  com1->Send("\x13");  // XOFF
  std::this_thread::sleep_for(50ms);
  const auto started = std::chrono::steady_clock::now();
  Click(form->Emetteur);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_GE(took, 4.9);
  EXPECT_LT(took, 7.0);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("Envoi incomplet"), std::string::npos) << messages.Messages()[0];

  com1->Send("\x11");  // XON: what was handed over goes out
  com1->Receive(400, 300ms);
  as_operator::ClickRadioItem(form->Conf_protocole, 0);
  Click(form->OK_init);
  ASSERT_NE(form->State.line.Port_com(), nullptr);
  Type("AT");
  Click(form->Emetteur);
  EXPECT_EQ(Arrived(), "AT\r");
}
}  // namespace
