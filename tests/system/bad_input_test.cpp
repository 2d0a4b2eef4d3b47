// Whatever the operator types or clicks: never a crash, never a wrong byte
// on the line, never a stale display.
#include <random>

#include "tests/system/window_fixture.h"

namespace {
using as_operator::Click;
using as_operator::ClickRadioItem;
using namespace std::chrono_literals;

// Gives each test a COM1 whose far end the test holds, so it can read what the window really put
// on the line and which settings the line was given.
class BadInputTest : public WindowTest {
 protected:
  // The base goes first because the port is made from its port map; the pointer lets com1 wait for
  // that.
  void SetUp() override {
    WindowTest::SetUp();
    com1 = std::make_unique<PtyPort>(ports, 1);
  }
  std::unique_ptr<PtyPort> com1;
};

// Characters the box may hold: code page 1252 letters and signs, and some
// that it cannot carry (Greek, CJK, an emoji beyond the basic plane).
const std::vector<std::string> kCarried = {"a", "Z", "0", " ", "é", "à", "ç", "€", "œ", "ÿ", "'", "\""};
const std::vector<std::string> kNotCarried = {"Ω", "中", "😀", "ł"};

// A text goes out, followed by a carriage return, only if it has at most 98 characters, all
// carried; otherwise it must add exactly one message. Length 0 sends the return alone.
TEST_F(BadInputTest, SendBoxTextOfEveryLength) {
  OpenWithSpeed(0);
  ASSERT_NE(form->State.line.Port_com(), nullptr);
  // The fixed seed gives the same texts on every run, so a failing length can be reproduced.
  std::mt19937 random(232);
  size_t refusals = 0;
  for (int length = 0; length <= 300; ++length) {
    std::string typed, wire;
    bool carried = true;
    for (int i = 0; i < length; ++i) {
      // One text in five holds a character the line cannot carry.
      const bool foreign = random() % (5 * (length + 1)) == 0;
      const std::string& c =
          foreign ? kNotCarried[random() % kNotCarried.size()] : kCarried[random() % kCarried.size()];
      carried &= !foreign;
      typed += c;
      // One byte per character: "€" is three bytes in UTF-8 but one in code page 1252.
      if (!foreign) wire += AnsiString::FromUtf8(c).Bytes();
    }
    as_operator::ClearEdit(form->Chaine_a_emettre);
    as_operator::TypeIntoEdit(form->Chaine_a_emettre, typed);
    // Proves the box itself cut nothing, so a refusal comes from the click.
    ASSERT_EQ(as_operator::EditText(form->Chaine_a_emettre), typed);
    Click(form->Emetteur);
    if (carried && length <= 98) {
      EXPECT_EQ(com1->Receive(wire.size() + 1, 2s), wire + "\r") << "length " << length;
    } else {
      // Messages pile up over the whole loop, so the running count also exposes an extra message
      // from an earlier text that was sent.
      ++refusals;
      EXPECT_EQ(messages.Messages().size(), refusals) << "length " << length;
    }
  }
  // Lengths 99 to 300 are all refused, with no later read in the loop to reveal a stray byte.
  EXPECT_EQ(com1->Receive(1, 200ms), "") << "a refused text sent something";
}

TEST_F(BadInputTest, ThePortBoxTakesAnyTextAndKeepsAPort) {
  const std::string long_text(500, 'W');
  for (const std::string& typed : {long_text, std::string("é中😀 COM"), std::string("com2"), std::string("")}) {
    // Every round restarts from COM4, since "com2" moves the port.
    as_operator::PickComboItem(form->Conf_com, 3);
    // Empty the field as the operator would, then type.
    for (int i = 0; i < 4; ++i) as_operator::PressKey(form->Conf_com, Qt::Key_Backspace);
    as_operator::TypeIntoCombo(form->Conf_com, typed);
    // Only "com2" matches an item, whatever its case; the other texts leave COM4 in place.
    const std::string expected = typed == "com2" ? "COM2" : "COM4";
    EXPECT_EQ(form->State.settings.Nom_port, expected.c_str()) << typed;
    EXPECT_EQ(Text(form->Choix_COM), expected);
    ExpectInitialised(false);
  }
}

// A hundred rounds of choices in random order, each applied with "OK": the
// line always has the settings on display.
TEST_F(BadInputTest, EveryChoiceInEveryOrderWithOkBetween) {
  struct Group {
    TRadioGroup* group;
    int items;
  };
  const std::vector<Group> groups = {{form->Conf_vitesse, 4},
                                     {form->Conf_parite, 3},
                                     {form->Conf_nbbits, 2},
                                     {form->Conf_nbstops, 2},
                                     {form->Conf_protocole, 3}};
  // These tables are indexed by the radio item's position and must follow the groups' order.
  const speed_t speeds[] = {B9600, B4800, B2400, B1200};
  const char* const speed_texts[] = {"9600", "4800", "2400", "1200"};
  const char* const parity_letters[] = {"N", "P", "I"};
  const BYTE parity_codes[] = {NOPARITY, EVENPARITY, ODDPARITY};
  const char* const flow_labels[] = {"AUCUN PROTOCOLE", "RTS/CTS et DTR/DSR", "Xon / Xoff"};

  std::mt19937 random(1200);
  for (int round = 0; round < 100; ++round) {
    const int clicks = 1 + static_cast<int>(random() % 8);
    for (int c = 0; c < clicks; ++c) {
      // A group may come up twice or get the item it already has, so repeated and empty changes
      // are covered too.
      const Group& g = groups[random() % groups.size()];
      ClickRadioItem(g.group, static_cast<int>(random() % g.items));
    }
    Click(form->OK_init);
    ASSERT_NE(form->State.line.Port_com(), nullptr)
        << "round " << round << ": " << (messages.Messages().empty() ? "" : messages.Messages().back());
    ExpectInitialised(true);

    // Expected values are read from the groups, because unclicked ones keep their choice from
    // earlier rounds.
    const int speed = form->Conf_vitesse->ItemIndex(), parity = form->Conf_parite->ItemIndex();
    const int bits = form->Conf_nbbits->ItemIndex(), stops = form->Conf_nbstops->ItemIndex();
    const int flow = form->Conf_protocole->ItemIndex();
    const termios far = com1->FarEndSettings();
    EXPECT_EQ(cfgetospeed(&far), speeds[speed]);
    EXPECT_EQ((far.c_cflag & CSTOPB) != 0, stops == 1);
    EXPECT_EQ((far.c_iflag & IXON) != 0, flow == 2);
    // Parity and byte size are checked in the DCB because a Linux pseudo-terminal stays at eight
    // bits without parity, whatever is asked.
    EXPECT_EQ(form->State.line.Dcb_ligne().Parity, parity_codes[parity]);
    EXPECT_EQ(form->State.line.Dcb_ligne().ByteSize, bits == 0 ? 7 : 8);
    // Every display that is shown tells the settings now applied.
    const std::pair<TEdit*, std::string> displays[] = {{form->Vitesse_choisie, speed_texts[speed]},
                                                       {form->Parite_choisie, parity_letters[parity]},
                                                       {form->Nbbits_choisi, bits == 0 ? "7" : "8"},
                                                       {form->Nbstops_choisi, stops == 0 ? "1" : "2"},
                                                       {form->Protocol_choisi, flow_labels[flow]}};
    for (const auto& [display, shown] : displays) {
      // A display not yet shown may still hold the form's own text, such as "ANCUN PROTOCOLE",
      // which differs from the stored label.
      if (display->Visible()) {
        EXPECT_EQ(Text(display), shown) << display->Name().ToUtf8() << " in round " << round;
      }
    }
  }
  EXPECT_TRUE(messages.Messages().empty());
}
}  // namespace
