// The exchange suite through the line session: what "OK", "RECEPTEUR" and
// "EMETTEUR" do on the line, with the window's rules and no window. COM1 of
// the bench (tests/exchange/bench.h) against its far end, or against itself
// on a loopback plug.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "exchange/frame.h"
#include "line/line_session.h"
#include "tests/exchange/bench.h"
#include "tests/exchange/report.h"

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
  const OpenResult opened = session.Open(SettingsFor(line), FlowControlAt(flow));
  ASSERT_TRUE(opened.ok()) << opened.step << " " << opened.error;
  ASSERT_TRUE(session.Held());
  TheBench().FarFraming(line);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  TheBench().FarDiscard();
}

std::string FrameIn(const LineSession& session, const Received& received) {
  return std::string(reinterpret_cast<const char*>(session.Trame_recue()), received.count);
}

// --- Every line the window offers: a frame each way, byte for byte ---------

class SessionFraming : public testing::TestWithParam<Line> {};

TEST_P(SessionFraming, HundredBytesReceivedAndNinetyEightSentByteForByte) {
  const Line line = GetParam();
  LineSession session;
  ASSERT_NO_FATAL_FAILURE(Open(session, line));
  const std::string text = Frame(line.data, kMaxText, true);
  ASSERT_EQ(CheckFrameText(text).fault, FrameCheck::kSendable);

  const Sent sent = session.Send(FrameOf(text));
  EXPECT_TRUE(sent.held);
  EXPECT_FALSE(sent.failed) << sent.error;
  EXPECT_EQ(sent.written, sent.length);
  EXPECT_EQ(sent.length, static_cast<DWORD>(kMaxText + 1));

  std::string expected;
  if (TheBench().Loopback()) {
    // Back through the plug: the frame, its CR and an empty frame's CR make
    // the 100 bytes that end the reception at once.
    session.Send(FrameOf(""));
    expected = text + "\r\r";
  } else {
    EXPECT_EQ(TheBench().FarReceive(sent.length, 2 * FrameMs(line, sent.length) + 1000), text + "\r");
    expected = Frame(line.data, kFrameBytes, true);
    TheBench().FarSend(expected);
  }
  const auto start = Clock::now();
  const Received received = session.Receive();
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
  EXPECT_EQ(session.SettleReplug(), Replug::kNone);
  const auto start = Clock::now();
  const Received received = session.Receive();
  const int waited = MsSince(start);
  EXPECT_GE(waited, 4900);
  EXPECT_EQ(received.count, 0u);
  EXPECT_EQ(received.error, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_FALSE(received.device_lost);
  EXPECT_EQ(WhatTheBoxShows(received), FrameShown::kNoData);
  EXPECT_EQ(session.Trame_recue()[0], 0);

  // The reception's read time-outs stay; the send sets its own bound.
  COMMTIMEOUTS timeouts{};
  ASSERT_TRUE(session.Send(FrameOf("x")).held);
  ASSERT_TRUE(GetCommTimeouts(session.Port_com(), &timeouts));
  EXPECT_EQ(timeouts.ReadTotalTimeoutConstant, 5000u);
  EXPECT_EQ(timeouts.ReadIntervalTimeout, 65535u);
  EXPECT_EQ(timeouts.WriteTotalTimeoutConstant, kSendBoundMs);
  EXPECT_EQ(timeouts.WriteTotalTimeoutMultiplier, 0u);
}

// --- "OK" once the caller has given up (its window closed): nothing opened -

TEST(Session, OnceTheCallerHasGivenUpOkOpensNothing) {
  class GivenUpCaller final : public ServedWait {
   public:
    void During(const std::function<void()>& call) override { call(); }
    bool Serve() override { return false; }
    bool GivenUp() const override { return true; }
    void Tell(std::function<void()> what) override { what(); }
  } caller;
  LineSession session(caller);
  const OpenResult opened =
      session.Open(SettingsFor(Line{CBR_9600, 8, NOPARITY, ONESTOPBIT}), FlowControlAt(kFlowNone));
  EXPECT_EQ(opened.step, OpenResult::kGivenUp);
  EXPECT_FALSE(session.Held());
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
  EXPECT_EQ(session.SettleReplug(), Replug::kNone) << "nothing to reopen";
  EXPECT_FALSE(session.Send(FrameOf("x")).held);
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

// --- The modem lines, followed by the session -------------------------------

// What the session's watcher told last, on its own thread.
class LastHeard final : public LinesListener {
 public:
  void LinesChanged(const ModemLines& now) override {
    const std::lock_guard<std::mutex> locked(lock_);
    last_ = now;
    came_.notify_all();
  }
  // Whether the inputs came to be as expected within a second.
  bool Await(DWORD expected) {
    std::unique_lock<std::mutex> locked(lock_);
    return came_.wait_for(locked, std::chrono::seconds(1), [&] {
      return last_.known && (last_.status & (MS_CTS_ON | MS_DSR_ON | MS_RLSD_ON)) == expected;
    });
  }

 private:
  std::mutex lock_;
  std::condition_variable came_;
  ModemLines last_;
};

// Each toggle of the far end's DTR and RTS (a loopback plug: the port's
// own; RTS comes back as CTS, DTR as DSR and DCD) is told by the session's
// watcher, which waits for it in the driver.
TEST(SessionLines, EachToggleOfTheFarEndsOutputsIsTold) {
  REQUIRE_BENCH(kModemLines);
  LastHeard heard;
  LineSession session;
  session.SetLinesListener(&heard);
  Open(session, Line{CBR_9600, 8, NOPARITY, ONESTOPBIT});
  ASSERT_TRUE(session.Lines().known) << session.Lines().error;
  struct Toggle {
    bool dtr, rts;
    DWORD inputs;
  };
  const DWORD all = MS_CTS_ON | MS_DSR_ON | MS_RLSD_ON;
  for (const Toggle& toggle : {Toggle{true, false, MS_DSR_ON | MS_RLSD_ON}, Toggle{true, true, all},
                               Toggle{false, true, MS_CTS_ON}, Toggle{true, true, all}}) {
    const Clock::time_point toggled = Clock::now();
    TheBench().FarOutputs(toggle.dtr, toggle.rts);
    EXPECT_TRUE(heard.Await(toggle.inputs)) << "DTR " << toggle.dtr << " RTS " << toggle.rts;
    std::printf("DTR %d RTS %d told after %d ms\n", toggle.dtr, toggle.rts, MsSince(toggled));
  }
  session.Close();
}

}  // namespace
}  // namespace exchange_bench
