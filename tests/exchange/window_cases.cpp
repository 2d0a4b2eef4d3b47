// The exchange suite through the window: the real form, its settings chosen
// and "OK", "RECEPTEUR" and "EMETTEUR" clicked as the operator does, on COM1
// of the bench (tests/exchange/bench.h). Offscreen in make test; under a
// real X server (Xvfb) in make test-hw.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QWidget>

#include "tests/exchange/bench.h"
#include "tests/exchange/report.h"
#include "tests/system/window_fixture.h"
#include "vcl/testing.h"

namespace exchange_bench {
namespace {

using as_operator::Click;
using Clock = std::chrono::steady_clock;
[[maybe_unused]] const bool reported = (ReportTo("window"), true);

constexpr char kXoff = 0x13, kXon = 0x11;
constexpr int kFrameWaitMs = 5000;              // what "RECEPTEUR" waits at most
constexpr int kFlowNone = 0, kFlowXonXoff = 2;  // Conf_protocole's items
// What the send box holds at start, as it goes on the line.
const std::string kInitialText = "Tapez ici votre chaine \xE0 \xE9mettre\r";

int MsSince(Clock::time_point start) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

std::string Utf8(const std::string& cp1252) { return AnsiString(cp1252).ToUtf8(); }

// The window as the system tests have it, with COM1 on the bench's port.
class Window : public WindowTest {
 protected:
  // The bench first: its own port map is then the one the fixture's
  // replaces for each case.
  static void SetUpTestSuite() {
    TheBench();
    WindowTest::SetUpTestSuite();
  }
  void BeforeTheWindow() override { ports.Map(1, TheBench().NearDevice()); }

  // The operator's choices for a line, then "OK"; the far end on the line
  // given (the same one unless a mismatch is wanted), nothing waiting.
  void Open(const Line& line, int flow = kFlowNone) { Open(line, line, flow); }
  void Open(const Line& line, const Line& far, int flow) {
    line_ = line;
    const int speed = line.baud == 9600 ? 0 : line.baud == 4800 ? 1 : line.baud == 2400 ? 2 : 3;
    as_operator::ClickRadioItem(form->Conf_vitesse, speed);
    as_operator::ClickRadioItem(form->Conf_parite, line.parity == NOPARITY ? 0 : line.parity == EVENPARITY ? 1 : 2);
    as_operator::ClickRadioItem(form->Conf_nbbits, line.data == 7 ? 0 : 1);
    as_operator::ClickRadioItem(form->Conf_nbstops, line.stop == TWOSTOPBITS ? 1 : 0);
    as_operator::ClickRadioItem(form->Conf_protocole, flow);
    Click(form->OK_init);
    ASSERT_EQ(form->Init_faite->State(), cbChecked) << LastMessage();
    TheBench().FarFraming(far);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    TheBench().FarDiscard();
  }

  // "RECEPTEUR", and how long it held the window.
  int Receive() {
    const auto start = Clock::now();
    Click(form->Recepteur);
    return MsSince(start);
  }
  // "EMETTEUR" shows the send box and sends what it holds; then the text
  // given (UTF-8) is sent with a second click.
  void Send(const std::string& utf8) {
    Click(form->Emetteur);
    if (TheBench().Loopback()) {
      // The send returned once the bytes left; they are back within a moment.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      TheBench().FarDiscard();
    } else {
      TheBench().FarReceive(kInitialText.size(), 2 * FrameMs(line_, kInitialText.size()) + 200);
    }
    as_operator::PasteIntoEdit(form->Chaine_a_emettre, utf8);
    Click(form->Emetteur);
  }
  std::string Shown() { return as_operator::EditText(form->Chaine_recue); }
  std::string Count() { return as_operator::EditText(form->Nbre_car_lus); }
  std::string LastMessage() { return messages.Messages().empty() ? "" : messages.Messages().back(); }

  Line line_{CBR_9600, 8, NOPARITY, ONESTOPBIT};  // the port's, at the last "OK"
};

// --- Every line the window offers: a frame each way, byte for byte ---------

class WindowFraming : public Window, public testing::WithParamInterface<Line> {};

TEST_P(WindowFraming, HundredBytesReceivedAndNinetyEightSentByteForByte) {
  const Line line = GetParam();
  ASSERT_NO_FATAL_FAILURE(Open(line));
  // The send box takes 98 characters: with the CR, 99 bytes on the line.
  const std::string text = Frame(line.data, 98, true);
  if (TheBench().Loopback()) {
    // Back through the plug: the frame, its CR and an empty frame's CR make
    // the 100 bytes that end the reception at once.
    Send(Utf8(text));
    as_operator::ClearEdit(form->Chaine_a_emettre);
    Click(form->Emetteur);
    std::this_thread::sleep_for(std::chrono::milliseconds(FrameMs(line, 100)));
    EXPECT_LT(Receive(), kFrameWaitMs);
    EXPECT_EQ(Count(), "100");
    EXPECT_EQ(Shown(), Utf8(text + "\r\r"));
    EXPECT_TRUE(messages.Messages().empty()) << LastMessage();
    return;
  }
  const std::string frame = Frame(line.data, 100, true);
  TheBench().FarSend(frame);
  EXPECT_LT(Receive(), kFrameWaitMs) << "100 bytes end the reception";
  EXPECT_EQ(Count(), "100");
  EXPECT_EQ(Shown(), Utf8(frame));

  Send(Utf8(text));
  EXPECT_EQ(TheBench().FarReceive(99, 2 * FrameMs(line, 99) + 1000), text + "\r");
  EXPECT_TRUE(messages.Messages().empty()) << LastMessage();
}

INSTANTIATE_TEST_SUITE_P(WindowLines, WindowFraming, testing::ValuesIn(WindowLines()),
                         [](const testing::TestParamInfo<Line>& info) { return LineName(info.param); });

// --- The frame's bytes as they came, in the received text's tooltip --------

struct FrameBytes {
  const char* name;
  std::string bytes;
  std::string hint;  // the tooltip, and what a screen reader reads as the description
};
void PrintTo(const FrameBytes& frame, std::ostream* out) { *out << frame.name; }

std::string HundredBytesHint() {
  std::string hint;
  const std::string frame = Frame(8, 100, true);
  for (unsigned char byte : frame) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02X", byte);
    hint += (hint.empty() ? "" : " ") + std::string(pair);
  }
  return hint + " — 100 octets";
}

std::vector<FrameBytes> FramesAndTheirBytes() {
  std::string c1;  // 0x80..0x9F: code page 1252's letters and its five holes
  for (int byte = 0x80; byte <= 0x9f; ++byte) c1 += static_cast<char>(byte);
  return {
      {"NulInside", std::string("AB\0CD", 5), "41 42 00 43 44 — 5 octets"},
      {"CrAndLf", "ok\r\n", "6F 6B 0D 0A — 4 octets"},
      {"OneByte", "\r", "0D — 1 octet"},
      {"From80To9F", c1,
       "80 81 82 83 84 85 86 87 88 89 8A 8B 8C 8D 8E 8F 90 91 92 93 94 95 96 97 98 99 9A 9B 9C 9D 9E 9F — 32 "
       "octets"},
      {"HundredBytes", Frame(8, 100, true), HundredBytesHint()},
      {"None", "", "Aucun octet reçu avant la fin de l'attente (5 s)."},
  };
}

class WindowFrameBytes : public Window, public testing::WithParamInterface<FrameBytes> {};

TEST_P(WindowFrameBytes, AreInTheTooltipAndNoLineErrorIsSaid) {
  REQUIRE_BENCH(kTwoEnds);
  const FrameBytes& frame = GetParam();
  QWidget* shown = WidgetOf(form->Chaine_recue);
  EXPECT_EQ(shown->toolTip().toStdString(), "Aucune trame reçue pour l'instant.");
  ASSERT_NO_FATAL_FAILURE(Open(Line{CBR_9600, 8, NOPARITY, ONESTOPBIT}));
  TheBench().FarSend(frame.bytes);
  Receive();
  EXPECT_EQ(Count(), std::to_string(frame.bytes.size()));
  EXPECT_EQ(shown->toolTip().toStdString(), frame.hint);
  EXPECT_EQ(shown->accessibleDescription().toStdString(), frame.hint);
  EXPECT_TRUE(messages.Messages().empty()) << LastMessage();
}

INSTANTIATE_TEST_SUITE_P(Frames, WindowFrameBytes, testing::ValuesIn(FramesAndTheirBytes()),
                         [](const testing::TestParamInfo<FrameBytes>& info) { return std::string(info.param.name); });

// --- Pacing: "RECEPTEUR" ends with the last byte on the wire ----------------

TEST_F(Window, RecepteurAt1200EndsWithinAFewMsOfTheHundredthByte) {
  REQUIRE_BENCH(kTwoEnds, kPacing);
  const Line line{CBR_1200, 8, NOPARITY, ONESTOPBIT};
  ASSERT_NO_FATAL_FAILURE(Open(line));
  const std::string frame = Frame(8, 100, true);
  const auto start = Clock::now();
  TheBench().FarSend(frame);
  Click(form->Recepteur);
  const int took = MsSince(start);
  EXPECT_EQ(Shown(), Utf8(frame));
  EXPECT_GE(took, FrameMs(line, 100)) << "833 ms on the wire";
  EXPECT_LE(took, FrameMs(line, 100) + AfterLastByteMs(line)) << "after the last byte";
}

// --- Flow control: the lines of each choice, XON/XOFF on the wire ----------

class WindowModemLines : public Window, public testing::WithParamInterface<FlowChoice> {};

TEST_P(WindowModemLines, OkRaisesTheChoicesLinesAtTheFarEnd) {
  REQUIRE_BENCH(kModemLines);
  const FlowChoice choice = GetParam();
  ASSERT_NO_FATAL_FAILURE(
      Open(Line{CBR_9600, 8, NOPARITY, ONESTOPBIT}, Line{CBR_9600, 8, NOPARITY, ONESTOPBIT}, choice.item));
  const Lines seen = AwaitFarInputs(choice);
  EXPECT_EQ(seen.cts, choice.rts) << "CTS";
  EXPECT_EQ(seen.dsr, choice.dtr) << "DSR";
  EXPECT_EQ(seen.dcd, choice.dtr) << "DCD";
}

INSTANTIATE_TEST_SUITE_P(WindowChoices, WindowModemLines, testing::ValuesIn(FlowChoices()),
                         [](const testing::TestParamInfo<FlowChoice>& info) { return std::string(info.param.name); });

// The far end holds the send with XOFF and lets it go with XON while
// "EMETTEUR" waits: the whole frame comes, and no message.
TEST_F(Window, EmetteurHeldByXoffGoesOnAtXonNothingLost) {
  REQUIRE_BENCH(kTwoEnds);
  const Line line{CBR_9600, 8, NOPARITY, ONESTOPBIT};
  ASSERT_NO_FATAL_FAILURE(Open(line, line, kFlowXonXoff));
  TheBench().FarSend(std::string(1, kXoff));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::string held;
  std::thread far_end([&held] {
    held = TheBench().FarReceive(100, 500);
    TheBench().FarSend(std::string(1, kXon));
  });
  Click(form->Emetteur);
  far_end.join();
  EXPECT_LT(held.size(), kInitialText.size()) << "the send was not held";
  EXPECT_EQ(held + TheBench().FarReceive(kInitialText.size() - held.size(), 2000), kInitialText);
  EXPECT_TRUE(messages.Messages().empty()) << LastMessage();
}

// --- Mismatched lines: other bytes, within the reception's time -------------

class WindowMismatch : public Window, public testing::WithParamInterface<Mismatch> {};

TEST_P(WindowMismatch, RecepteurAndEmetteurNeverShowOrDeliverTheFrame) {
  REQUIRE_BENCH(kTwoEnds, kRealFraming);
  const Mismatch mismatch = GetParam();
  ASSERT_NO_FATAL_FAILURE(Open(mismatch.port, mismatch.far, kFlowNone));
  const std::string frame = Frame(mismatch.far.data, 100, true);
  TheBench().FarSend(frame);
  EXPECT_LE(Receive(), kFrameWaitMs + 500) << "the reception outlived its 5 s";
  EXPECT_FALSE(Count() == "100" && Shown() == Utf8(frame)) << "the frame shown as if the lines agreed";
  const std::string said = LastMessage();

  const std::string text = Frame(mismatch.port.data, 98, true);
  Send(Utf8(text));
  EXPECT_NE(TheBench().FarReceive(99, 3000), text + "\r");

  // The reception took the counts; a look now tells whether there were any to take.
  win32::LineErrorCounts counting;
  ClearCommError(form->State.line.Port_com(), nullptr, nullptr, &counting);
  if (!counting.counted) GTEST_SKIP() << "the driver of " << TheBench().NearDevice() << " counts no line errors";
  EXPECT_TRUE(said.find("erreur") != std::string::npos && said.find("autre vitesse") != std::string::npos)
      << "no framing or parity error said: " << said;
}

INSTANTIATE_TEST_SUITE_P(SpeedAndParity, WindowMismatch, testing::ValuesIn(Mismatches()),
                         [](const testing::TestParamInfo<Mismatch>& info) { return std::string(info.param.name); });

// --- Unplugged during an exchange: said at once, the window goes on ---------

class WindowUnplug : public Window {
 protected:
  void TearDown() override {
    if (unplugged_) {
      // The dead handle first, or the adapter comes back under another name.
      form->State.line.Close();
      EXPECT_TRUE(TheBench().Replug()) << TheBench().NearDevice() << " did not come back";
    }
    Window::TearDown();
  }
  // Unplugs the adapter after a delay, while the window is in a call.
  std::thread UnplugLater(int delay_ms) {
    return std::thread([this, delay_ms] {
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      unplugged_ = TheBench().Unplug();
    });
  }
  bool unplugged_ = false;
};

// During "EMETTEUR" the far end holds the output (XOFF), so that the unplug
// falls within the send.
enum class Call { kRecepteur, kEmetteur };

void PrintTo(Call call, std::ostream* out) { *out << (call == Call::kRecepteur ? "Recepteur" : "Emetteur"); }

class WindowUnplugDuring : public WindowUnplug, public testing::WithParamInterface<Call> {};

TEST_P(WindowUnplugDuring, EndsTheCallAtOnceAndSaysTheDeviceWent) {
  const Line line{CBR_9600, 8, NOPARITY, ONESTOPBIT};
  if (GetParam() == Call::kRecepteur) {
    REQUIRE_BENCH(kUnplug);
    ASSERT_NO_FATAL_FAILURE(Open(line));
  } else {
    REQUIRE_BENCH(kUnplug, kTwoEnds);
    ASSERT_NO_FATAL_FAILURE(Open(line, line, kFlowXonXoff));
    TheBench().FarSend(std::string(1, kXoff));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::thread unplug = UnplugLater(500);
  const auto start = Clock::now();
  Click(GetParam() == Call::kRecepteur ? form->Recepteur : form->Emetteur);
  const int took = MsSince(start);
  unplug.join();
  ASSERT_TRUE(unplugged_) << TheBench().NearDevice() << " did not go";
  if (GetParam() == Call::kRecepteur) {
    EXPECT_NE(LastMessage().find("Réception interrompue"), std::string::npos) << LastMessage();
    EXPECT_NE(Shown().find("Réception interrompue"), std::string::npos) << Shown();
  } else {
    EXPECT_NE(LastMessage().find("Envoi"), std::string::npos) << LastMessage();
  }
  EXPECT_LT(took, kFrameWaitMs) << "the call ran to its time-out";
}

// Last: the adapter comes back, but perhaps under another name.
INSTANTIATE_TEST_SUITE_P(Calls, WindowUnplugDuring, testing::Values(Call::kRecepteur, Call::kEmetteur),
                         [](const testing::TestParamInfo<Call>& info) {
                           return std::string(info.param == Call::kRecepteur ? "Recepteur" : "Emetteur");
                         });

}  // namespace
}  // namespace exchange_bench
