// The exchange suite through the communications API: the port COM1 of the
// bench (tests/exchange/bench.h) against its far end, or against itself on
// a loopback plug. Each case says what it needs of the bench and is skipped,
// with the reason, where the bench cannot show it.
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/exchange/bench.h"
#include "tests/exchange/report.h"
#include "tests/win32/open_port.h"

namespace exchange_bench {
namespace {

using Clock = std::chrono::steady_clock;
[[maybe_unused]] const bool reported = (ReportTo("API"), true);

constexpr char kXon = 0x11, kXoff = 0x13;
constexpr int kHeldMs = 300;  // how long held output is watched for a leak

int MsSince(Clock::time_point start) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// COM1 open through the API, with a block as the window builds it.
class NearPort {
 public:
  explicit NearPort(const Line& line) : dcb_(WindowDcb(line.baud, line.parity, line.data, line.stop)) {
    handle_ = OpenPort(TheBench().NearPort());
  }
  ~NearPort() {
    if (Open()) CloseHandle(handle_);
  }
  NearPort(const NearPort&) = delete;
  NearPort& operator=(const NearPort&) = delete;

  bool Open() const { return handle_ != INVALID_HANDLE_VALUE; }
  DCB& Dcb() { return dcb_; }
  BOOL Apply() { return SetCommState(handle_, &dcb_); }

  // Bytes written under a total time-out: the call returns once they left.
  DWORD Send(const std::string& bytes, DWORD bound_ms) {
    SetTimeouts(0, bound_ms);
    return Write(bytes);
  }
  std::string Receive(size_t count, DWORD bound_ms) {
    SetTimeouts(bound_ms, 0);
    return Read(count);
  }
  // Total time-outs for both ways, for a write and a read at once.
  void SetTimeouts(DWORD read_ms, DWORD write_ms) {
    COMMTIMEOUTS timeouts{0, 0, read_ms, 0, write_ms};
    ASSERT_TRUE(SetCommTimeouts(handle_, &timeouts));
  }
  DWORD Write(const std::string& bytes) {
    DWORD sent = 0;
    EXPECT_TRUE(WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &sent, nullptr)) << GetLastError();
    return sent;
  }
  std::string Read(size_t count) {
    std::string bytes(count, '\0');
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(handle_, bytes.data(), static_cast<DWORD>(count), &got, nullptr)) << GetLastError();
    bytes.resize(got);
    return bytes;
  }
  // The line errors the driver counted since the last look.
  win32::LineErrorCounts Errors() {
    win32::LineErrorCounts counts;
    EXPECT_TRUE(ClearCommError(handle_, nullptr, nullptr, &counts)) << GetLastError();
    return counts;
  }
  // What a line change or an earlier case left waiting, dropped.
  void Discard() {
    COMMTIMEOUTS at_once{MAXDWORD, 0, 0, 0, 0};
    SetCommTimeouts(handle_, &at_once);
    char bytes[512];
    for (DWORD got = 1; got > 0;) ReadFile(handle_, bytes, sizeof bytes, &got, nullptr);
  }

 private:
  DCB dcb_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// The port and the far end on the same line, each with nothing waiting.
void Settle(NearPort& port, const Line& far_line) {
  TheBench().FarFraming(far_line);
  // A line change may leave a half character on either side.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  port.Discard();
  TheBench().FarDiscard();
}

DWORD Bound(const Line& line, size_t count) { return static_cast<DWORD>(2 * FrameMs(line, count) + 1000); }

// --- Every line the window offers: 100 bytes each way, byte for byte -------

class Framing : public testing::TestWithParam<Line> {};

TEST_P(Framing, HundredBytesEachWayByteForByte) {
  const Line line = GetParam();
  NearPort port(line);
  ASSERT_TRUE(port.Open()) << GetLastError();
  ASSERT_TRUE(port.Apply()) << GetLastError();
  Settle(port, line);

  const std::string out = Frame(line.data);
  const std::string back(out.rbegin(), out.rend());
  if (TheBench().Loopback()) {
    EXPECT_EQ(port.Send(out, Bound(line, 100)), out.size());
    EXPECT_EQ(port.Receive(out.size(), Bound(line, 100)), out) << "back through the plug";
    return;
  }
  EXPECT_EQ(port.Send(out, Bound(line, 100)), out.size());
  EXPECT_EQ(TheBench().FarReceive(out.size(), static_cast<int>(Bound(line, 100))), out) << "at the far end";
  TheBench().FarSend(back);
  EXPECT_EQ(port.Receive(back.size(), Bound(line, 100)), back) << "at the port";
}

INSTANTIATE_TEST_SUITE_P(WindowLines, Framing, testing::ValuesIn(WindowLines()),
                         [](const testing::TestParamInfo<Line>& info) { return LineName(info.param); });

// --- Pacing: a frame takes its time on the wire, a read ends at its last byte

TEST(Pacing, HundredBytesAt1200TakeTheirTimeAndTheReadEndsWithTheLast) {
  REQUIRE_BENCH(kPacing);
  const Line line{CBR_1200, 8, NOPARITY, ONESTOPBIT};
  const int wire_ms = FrameMs(line, 100);  // 833 ms
  NearPort port(line);
  ASSERT_TRUE(port.Open()) << GetLastError();
  ASSERT_TRUE(port.Apply()) << GetLastError();
  Settle(port, line);
  const std::string frame = Frame(8);

  if (TheBench().Loopback()) {
    port.SetTimeouts(Bound(line, 100), Bound(line, 100));
    const auto start = Clock::now();
    std::thread sender([&] { port.Write(frame); });
    const std::string back = port.Read(100);
    const int took = MsSince(start);
    sender.join();
    EXPECT_EQ(back, frame);
    EXPECT_GE(took, wire_ms);
    EXPECT_LE(took, wire_ms + AfterLastByteMs(line));
    return;
  }
  // Out: the far end has the last byte no sooner than the wire allows.
  auto start = Clock::now();
  std::thread sender([&] { port.Send(frame, Bound(line, 100)); });
  EXPECT_EQ(TheBench().FarReceive(100, static_cast<int>(Bound(line, 100))), frame);
  EXPECT_GE(MsSince(start), wire_ms) << "out of the port";
  sender.join();
  // In: the read ends within a few ms of the last byte.
  start = Clock::now();
  TheBench().FarSend(frame);
  EXPECT_EQ(port.Receive(100, Bound(line, 100)), frame);
  const int took = MsSince(start);
  EXPECT_GE(took, wire_ms) << "into the port";
  EXPECT_LE(took, wire_ms + AfterLastByteMs(line)) << "after the last byte";
}

// --- Modem lines: what each flow-control choice raises, at the far end -----

class ModemLines : public testing::TestWithParam<FlowChoice> {};

// Null-modem: RTS is the far end's CTS, DTR its DSR and DCD (a loopback
// plug: the port's own).
TEST_P(ModemLines, TheChoicesDtrAndRtsAreTheFarEndsDsrDcdAndCts) {
  REQUIRE_BENCH(kModemLines);
  const FlowChoice choice = GetParam();
  NearPort port(Line{CBR_9600, 8, NOPARITY, ONESTOPBIT});
  ASSERT_TRUE(port.Open()) << GetLastError();
  port.Dcb().fDtrControl = choice.dtr_control;
  port.Dcb().fRtsControl = choice.rts_control;
  port.Dcb().fOutX = port.Dcb().fInX = choice.xon_xoff;
  ASSERT_TRUE(port.Apply()) << GetLastError();
  const Lines seen = AwaitFarInputs(choice);
  EXPECT_EQ(seen.cts, choice.rts) << "CTS";
  EXPECT_EQ(seen.dsr, choice.dtr) << "DSR";
  EXPECT_EQ(seen.dcd, choice.dtr) << "DCD";
}

INSTANTIATE_TEST_SUITE_P(WindowChoices, ModemLines, testing::ValuesIn(FlowChoices()),
                         [](const testing::TestParamInfo<FlowChoice>& info) { return std::string(info.param.name); });

// --- Flow control on the wire: output held, then resumed, nothing lost ------

// The port sends a frame while the far end holds its output: not all of it
// comes during the hold, and all of it once the far end lets go. (A driver
// keeps what it was handed, a pseudo-terminal's writer waits: the write
// runs meanwhile, under a time-out far beyond the hold.)
void ExpectHeldThenWhole(NearPort& port, const std::function<void()>& let_go) {
  const std::string frame = Frame(8);
  DWORD sent = 0;
  std::thread writer([&] { sent = port.Send(frame, 10000); });
  const std::string held = TheBench().FarReceive(frame.size(), kHeldMs);
  EXPECT_LT(held.size(), frame.size()) << "the output was not held";
  let_go();
  const std::string rest = TheBench().FarReceive(frame.size() - held.size(), 3000);
  writer.join();
  EXPECT_EQ(sent, frame.size());
  EXPECT_EQ(held + rest, frame) << held.size() << " bytes came during the hold";
}

TEST(Handshake, RtsCtsHoldsOutputWhileCtsIsLowAndResumes) {
  REQUIRE_BENCH(kTwoEnds, kModemLines);
  const Line line{CBR_9600, 8, NOPARITY, ONESTOPBIT};
  NearPort port(line);
  ASSERT_TRUE(port.Open()) << GetLastError();
  port.Dcb().fOutxCtsFlow = 1;
  port.Dcb().fRtsControl = RTS_CONTROL_HANDSHAKE;
  ASSERT_TRUE(port.Apply()) << GetLastError();
  Settle(port, line);
  TheBench().FarOutputs(true, false);  // the port's CTS low
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ExpectHeldThenWhole(port, [] { TheBench().FarOutputs(true, true); });
  EXPECT_TRUE(TheBench().FarInputs().cts) << "the handshake raises RTS while the port can receive";
}

TEST(XonXoff, OutputStopsOnXoffAndResumesOnXonNothingLost) {
  REQUIRE_BENCH(kTwoEnds);
  const Line line{CBR_9600, 8, NOPARITY, ONESTOPBIT};
  NearPort port(line);
  ASSERT_TRUE(port.Open()) << GetLastError();
  port.Dcb().fOutX = port.Dcb().fInX = 1;
  ASSERT_TRUE(port.Apply()) << GetLastError();
  Settle(port, line);
  // Once the marker behind it is read, the port has seen the XOFF.
  TheBench().FarSend(std::string(1, kXoff) + "M");
  ASSERT_EQ(port.Receive(1, 2000), "M");
  ExpectHeldThenWhole(port, [] { TheBench().FarSend(std::string(1, kXon)); });
}

// --- Mismatched lines: garbled or missing data, never a hang ----------------

class MismatchedLines : public testing::TestWithParam<Mismatch> {};

TEST_P(MismatchedLines, GiveOtherBytesWithinTheirTimeNeverTheFrame) {
  REQUIRE_BENCH(kTwoEnds, kRealFraming);
  const Mismatch mismatch = GetParam();
  NearPort port(mismatch.port);
  ASSERT_TRUE(port.Open()) << GetLastError();
  ASSERT_TRUE(port.Apply()) << GetLastError();
  Settle(port, mismatch.far);
  const DWORD bound = Bound(Line{1200, 8, EVENPARITY, TWOSTOPBITS}, 100);

  const std::string out = Frame(mismatch.port.data);
  port.Send(out, bound);
  EXPECT_NE(TheBench().FarReceive(out.size(), static_cast<int>(bound)), out) << "at the far end";

  const std::string in = Frame(mismatch.far.data);
  port.Errors();
  TheBench().FarSend(in);
  const auto start = Clock::now();
  EXPECT_NE(port.Receive(in.size(), bound), in) << "at the port";
  EXPECT_LE(MsSince(start), static_cast<int>(bound) + 500) << "the read outlived its time-out";

  // The driver saw characters that do not fit the port's framing.
  const win32::LineErrorCounts counted = port.Errors();
  if (!counted.counted) GTEST_SKIP() << "the driver of " << TheBench().NearDevice() << " counts no line errors";
  RecordLineErrors(counted);
  EXPECT_GT(counted.frame + counted.parity, 0u) << "no framing or parity error counted";
}

INSTANTIATE_TEST_SUITE_P(SpeedAndParity, MismatchedLines, testing::ValuesIn(Mismatches()),
                         [](const testing::TestParamInfo<Mismatch>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace exchange_bench
