// The exchange suite through the line session: what "OK", "RECEPTEUR" and
// "EMETTEUR" do on the line, with the window's rules and no window. COM1 of
// the bench (tests/exchange/bench.h) against its far end, or against itself
// on a loopback plug.
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "exchange/frame.h"
#include "line/line_session.h"
#include "tests/exchange/bench.h"
#include "tests/exchange/report.h"
#include "tests/win32/open_port.h"

namespace exchange_bench {
namespace {

using Clock = std::chrono::steady_clock;
[[maybe_unused]] const bool reported = (ReportTo("session"), true);

constexpr int kFlowNone = 0;  // the window's "AUCUN"

int MsSince(Clock::time_point start) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

LineSettings SettingsFor(const Line& line) {
  LineSettings settings;
  settings.Nom_port = TheBench().NearPort();
  settings.Vitesse_ligne = line.baud;
  settings.Parite_ligne = line.parity;
  settings.Bits_ligne = line.data;
  settings.Stops_ligne = line.stop;
  return settings;
}

// "OK" with a line and a flow choice; the far end on the same line, nothing
// waiting.
void Open(LineSession& session, const Line& line, int flow = kFlowNone) {
  const OpenResult opened = session.Open(SettingsFor(line), FlowControlAt(flow), nullptr);
  ASSERT_TRUE(opened.ok()) << opened.step << " " << opened.error;
  ASSERT_TRUE(session.Held());
  TheBench().FarFraming(line);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  TheBench().FarDiscard();
}

std::string FrameIn(const LineSession& session, const Received& received) {
  return std::string(reinterpret_cast<const char*>(session.Trame_recue()), received.count);
}

const auto kNothingBefore = [](Replug) {};

// --- Every line the window offers: a frame each way, byte for byte ---------

class SessionFraming : public testing::TestWithParam<Line> {};

TEST_P(SessionFraming, HundredBytesReceivedAndNinetyEightSentByteForByte) {
  const Line line = GetParam();
  LineSession session;
  ASSERT_NO_FATAL_FAILURE(Open(session, line));
  const std::string text = Frame(line.data, kMaxText, true);
  ASSERT_EQ(CheckFrameText(text).fault, FrameCheck::kSendable);

  const Sent sent = session.Send(FrameOf(text), kNothingBefore);
  EXPECT_TRUE(sent.held);
  EXPECT_FALSE(sent.failed) << sent.error;
  EXPECT_EQ(sent.written, sent.length);
  EXPECT_EQ(sent.length, static_cast<DWORD>(kMaxText + 1));

  std::string expected;
  if (TheBench().Loopback()) {
    // Back through the plug: the frame, its CR and an empty frame's CR make
    // the 100 bytes that end the reception at once.
    session.Send(FrameOf(""), kNothingBefore);
    expected = text + "\r\r";
  } else {
    EXPECT_EQ(TheBench().FarReceive(sent.length, 2 * FrameMs(line, sent.length) + 1000), text + "\r");
    expected = Frame(line.data, kFrameBytes, true);
    TheBench().FarSend(expected);
  }
  const auto start = Clock::now();
  const Received received = session.Receive(kNothingBefore);
  EXPECT_LT(MsSince(start), 5000) << "a full frame ends the reception";
  EXPECT_EQ(received.count, kFrameBytes);
  EXPECT_EQ(received.error, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_FALSE(received.device_lost);
  EXPECT_EQ(WhatTheBoxShows(received), FrameShown::kBytes);
  EXPECT_EQ(FrameIn(session, received), expected);
}

INSTANTIATE_TEST_SUITE_P(WindowLines, SessionFraming, testing::ValuesIn(WindowLines()),
                         [](const testing::TestParamInfo<Line>& info) { return LineName(info.param); });

// --- A reception: the time-out is no data, not a failure --------------------

TEST(Session, NothingWithinFiveSecondsIsNoDataAndTheSendThatFollowsKeepsItsBound) {
  LineSession session;
  ASSERT_NO_FATAL_FAILURE(Open(session, Line{CBR_9600, 8, NOPARITY, ONESTOPBIT}));
  bool told = false;
  const auto start = Clock::now();
  const Received received = session.Receive([&](Replug replug) {
    told = true;
    EXPECT_EQ(replug, Replug::kNone);
  });
  const int waited = MsSince(start);
  EXPECT_TRUE(told) << "the window is told before the line is waited on";
  EXPECT_GE(waited, 4900);
  EXPECT_EQ(received.count, 0u);
  EXPECT_EQ(received.error, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_FALSE(received.device_lost);
  EXPECT_EQ(WhatTheBoxShows(received), FrameShown::kNoData);
  EXPECT_EQ(session.Trame_recue()[0], 0);

  // The reception's read time-outs stay; the send sets its own bound.
  COMMTIMEOUTS timeouts{};
  ASSERT_TRUE(session.Send(FrameOf("x"), kNothingBefore).held);
  ASSERT_TRUE(GetCommTimeouts(session.Port_com(), &timeouts));
  EXPECT_EQ(timeouts.ReadTotalTimeoutConstant, 5000u);
  EXPECT_EQ(timeouts.ReadIntervalTimeout, 65535u);
  EXPECT_EQ(timeouts.WriteTotalTimeoutConstant, kSendBoundMs);
  EXPECT_EQ(timeouts.WriteTotalTimeoutMultiplier, 0u);
}

// --- "OK": what each flow choice writes, and what a second "OK" lets go ----

TEST(Session, EachFlowChoiceWritesItsBlockAndASecondOpenReleasesTheFirst) {
  LineSession session;
  for (const FlowChoice& choice : FlowChoices()) {
    SCOPED_TRACE(choice.name);
    // The port is for one user at a time: held still, it would be busy.
    ASSERT_NO_FATAL_FAILURE(Open(session, Line{CBR_4800, 7, EVENPARITY, TWOSTOPBITS}, choice.item));
    const DCB& dcb = session.Dcb_ligne();
    EXPECT_EQ(dcb.BaudRate, static_cast<DWORD>(CBR_4800));
    EXPECT_EQ(dcb.ByteSize, 7);
    EXPECT_EQ(dcb.Parity, EVENPARITY);
    EXPECT_EQ(dcb.StopBits, TWOSTOPBITS);
    EXPECT_EQ(dcb.EvtChar, kEndOfFrame);
    EXPECT_EQ(dcb.fDtrControl, choice.dtr_control);
    EXPECT_EQ(dcb.fRtsControl, choice.rts_control);
    EXPECT_EQ(dcb.fOutX, choice.xon_xoff ? 1u : 0u);
    EXPECT_EQ(dcb.fInX, choice.xon_xoff ? 1u : 0u);
  }
  session.Close();
  EXPECT_FALSE(session.Held());
  const Sent sent = session.Send(FrameOf("x"), [](Replug) { ADD_FAILURE() << "nothing to send on"; });
  EXPECT_FALSE(sent.held);
}

// The block of the platform layer's own tests is the one "OK" fills.
TEST(Session, TheLayersTestsOpenWithTheBlockThatOkFills) {
  for (const Line& line : WindowLines()) {
    SCOPED_TRACE(LineName(line));
    DCB filled{};
    FillLineBlock(filled, "COM1", line.baud, line.parity, line.data, line.stop);
    const DCB theirs = WindowDcb(line.baud, line.parity, line.data, line.stop);
    EXPECT_EQ(std::memcmp(&filled, &theirs, sizeof filled), 0);
  }
}

// --- What a frame may carry (no line needed) ---------------------------------

struct TextCase {
  const char* name;
  std::string text;
  FrameCheck::Fault fault;
  int position, length;
};
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class FrameText : public testing::TestWithParam<TextCase> {};

TEST_P(FrameText, IsSentWithItsCrOrRefusedWithWhereAndHowLong) {
  const TextCase c = GetParam();
  const FrameCheck check = CheckFrameText(c.text);
  EXPECT_EQ(check.fault, c.fault);
  EXPECT_EQ(check.position, c.position);
  EXPECT_EQ(check.length, c.length);
  if (check.fault == FrameCheck::kSendable) {
    EXPECT_EQ(FrameOf(c.text), c.text + "\r");
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, FrameText,
                         testing::Values(TextCase{"Empty", "", FrameCheck::kSendable, 0, 0},
                                         TextCase{"NinetyEight", std::string(98, 'a'), FrameCheck::kSendable, 0, 0},
                                         TextCase{"NinetyNine", std::string(99, 'a'), FrameCheck::kTooLong, 0, 99},
                                         TextCase{"NulThird", std::string("ab\0c", 4), FrameCheck::kNul, 3, 0},
                                         TextCase{"NulPastTheLimitIsTheFault", std::string(120, 'a') + '\0',
                                                  FrameCheck::kNul, 121, 0}),
                         [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace exchange_bench
