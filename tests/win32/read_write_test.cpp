// ReadFile and WriteFile under COMMTIMEOUTS, on a pseudo-terminal whose far
// end the test drives. Time-outs are tens of milliseconds; durations are
// only checked against bounds far from them ("did wait", "did not wait the
// long time").
#include <poll.h>

#include <gtest/gtest.h>

#include <ostream>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/pty_port.h"
#include "tests/win32/open_port.h"

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr auto kLong = milliseconds(3000);  // a limit the call must not reach

// Cuts to whole milliseconds, so a wait of 59.9 ms counts as 59; one reason to keep lower bounds
// under the nominal time.
milliseconds Since(Clock::time_point start) { return std::chrono::duration_cast<milliseconds>(Clock::now() - start); }

// Opens COM2 on a pseudo-terminal for each test and closes it afterwards. The thread far_end plays
// the other side while the test itself is blocked in a call; there is one per test, since
// assigning to a std::thread that is still joinable ends the process.
class ReadWrite : public testing::Test {
 protected:
  void SetUp() override {
    port = OpenPort("COM2");
    ASSERT_NE(port, INVALID_HANDLE_VALUE) << GetLastError();
  }
  void TearDown() override {
    // The thread's action uses pty, so it must be over before the members are destroyed;
    // destroying a joinable std::thread would also end the process.
    if (far_end.joinable()) far_end.join();
    CloseHandle(port);
  }

  void SetTimeouts(DWORD interval, DWORD multiplier, DWORD constant, DWORD write_multiplier = 0,
                   DWORD write_constant = 0) {
    COMMTIMEOUTS timeouts{interval, multiplier, constant, write_multiplier, write_constant};
    ASSERT_TRUE(SetCommTimeouts(port, &timeouts));
  }

  // The far end acts later, while the port waits.
  void Later(milliseconds delay, std::function<void()> act) {
    // Delay and action are copied into the thread, as Later returns long before they are used.
    far_end = std::thread([delay, act] {
      std::this_thread::sleep_for(delay);
      act();
    });
  }

  struct Read {
    BOOL ok;
    std::string bytes;
    DWORD error;
    milliseconds took;
  };

  // Until bytes sent at the far end are waiting at the port.
  void WaitUntilArrived() {
    // Polling the port's side shows that something waits without taking it from the queue. After
    // kLong it returns all the same, and the read that follows shows what is missing.
    pollfd entry{pty.SlaveFd(), POLLIN, 0};
    poll(&entry, 1, static_cast<int>(kLong.count()));
  }

  Read ReadUpTo(DWORD count) {
    std::string buffer(count, '\0');
    // A count that ReadFile left untouched would give a string of 12345 bytes, which matches no
    // expected text.
    DWORD got = 12345;
    const auto start = Clock::now();
    const BOOL ok = ReadFile(port, buffer.data(), count, &got, nullptr);
    const milliseconds took = Since(start);
    buffer.resize(got);
    return Read{ok, buffer, ok ? ERROR_SUCCESS : GetLastError(), took};
  }

  PortMap map;
  PtyPort pty{map, 2};
  HANDLE port = INVALID_HANDLE_VALUE;
  std::thread far_end;
};

// One read under a set of time-outs: what waits at the port before it, what
// the far end sends while it waits, and what it must return how soon.
struct TimeoutRow {
  const char* name;
  // In milliseconds. The total time is multiplier x count + constant: 10 x 8 + 0 gives 80 ms in
  // the row for the multiplier. With both at zero the total has no limit.
  DWORD interval, multiplier, constant;
  std::string before;  // waiting at the port when the read starts
  int later_ms;        // then the far end sends later, one byte each 20 ms if paced
  std::string later;
  bool paced;
  DWORD count;  // asked
  std::string expected;
  int at_least_ms;  // the read lasts at least this; never kLong
  const char* why;
};
void PrintTo(const TimeoutRow& row, std::ostream* out) { *out << row.name; }

class ReadTimeouts : public ReadWrite, public testing::WithParamInterface<TimeoutRow> {};

TEST_P(ReadTimeouts, EndTheReadAsTheRulesSay) {
  const TimeoutRow& row = GetParam();
  SetTimeouts(row.interval, row.multiplier, row.constant);
  // These bytes must be in the queue before the read starts, or a read that returns at once could
  // miss them.
  if (!row.before.empty()) {
    pty.Send(row.before);
    WaitUntilArrived();
  }
  if (!row.later.empty()) {
    // The row is captured by copy, and this gives access to pty, which TearDown keeps alive by
    // joining first.
    Later(milliseconds(row.later_ms), [this, row] {
      if (!row.paced) return pty.Send(row.later);
      // Five bytes 20 ms apart take about 80 ms from first to last. Each gap is far under the
      // row's interval of 1000 ms, so the read has to end on its count of five.
      for (char c : row.later) {
        pty.Send(std::string(1, c));
        std::this_thread::sleep_for(milliseconds(20));
      }
    });
  }
  const Read read = ReadUpTo(row.count);
  EXPECT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.bytes, row.expected) << row.why;
  EXPECT_GE(read.took, milliseconds(row.at_least_ms)) << row.why;
  // The row with a constant of 10000 relies on this bound: it passes only if the byte sent after
  // 100 ms ends the read, not the time-out.
  EXPECT_LT(read.took, kLong) << row.why;
}

// Lower bounds sit 10 ms under the nominal time, so 60 gives 50 and 150 gives 140. Where the far
// end sends late, the bound comes from its delay.
INSTANTIATE_TEST_SUITE_P(
    Rules, ReadTimeouts,
    testing::Values(
        TimeoutRow{"TotalConstantEndsAReadWithNothing", 0, 0, 60, "", 0, "", false, 100, "", 50, "the total elapsed"},
        TimeoutRow{"TotalConstantEndsAReadWithWhatCame", 65535, 0, 150, "ABC\r", 0, "", false, 100, "ABC\r", 140,
                   "a CR is data, it ends nothing; the read lasts its total time-out"},
        TimeoutRow{"TotalMultiplierCountsPerByteAsked", 0, 10, 0, "", 0, "", false, 8, "", 70, "8 bytes x 10 ms"},
        TimeoutRow{"IntervalCountsOnlyOnceAByteCame", 30, 0, 0, "", 150, "AB", false, 10, "AB", 140,
                   "no interval before the first byte; the one after the last ends it"},
        TimeoutRow{"IntervalDoesNotCutAStreamOfBytes", 1000, 0, 0, "", 0, "12345", true, 5, "12345", 0,
                   "bytes 20 ms apart under a 1 s interval"},
        TimeoutRow{"MaxdwordIntervalAloneReturnsAtOnceWithNothing", MAXDWORD, 0, 0, "", 0, "", false, 10, "", 0,
                   "nothing waiting"},
        TimeoutRow{"MaxdwordIntervalAloneReturnsAtOnceWithWhatIsWaiting", MAXDWORD, 0, 0, "XY", 0, "", false, 10, "XY",
                   0, "what waits"},
        TimeoutRow{"MaxdwordMaxdwordConstantEndsWithNothingAtTheConstant", MAXDWORD, MAXDWORD, 60, "", 0, "", false, 10,
                   "", 50, "no byte within the constant"},
        TimeoutRow{"MaxdwordMaxdwordConstantWaitsForTheFirstByteOnly", MAXDWORD, MAXDWORD, 10000, "", 100, "Q", false,
                   10, "Q", 90, "returns as soon as a byte is there"},
        TimeoutRow{"NoTotalLimitReturnsWhenAllBytesAreIn", 0, 0, 0, "", 50, "hello", false, 5, "hello", 40,
                   "all five asked"}),
    [](const testing::TestParamInfo<TimeoutRow>& info) { return std::string(info.param.name); });

TEST_F(ReadWrite, WaitingBytesBeyondTheCountStayQueued) {
  std::string sent;
  // Printable characters from '!' on, starting over after 90. Byte 100 is '!' + 10, a '+', so a
  // second read that began again at the front of the queue would not match.
  for (int i = 0; i < 150; ++i) sent += static_cast<char>('!' + i % 90);
  pty.Send(sent);
  WaitUntilArrived();
  // Ten seconds, well beyond kLong: only the full count can end this read in time.
  SetTimeouts(65535, 0, 1000 * 10);
  const Read first = ReadUpTo(100);
  EXPECT_TRUE(first.ok);
  EXPECT_EQ(first.bytes, sent.substr(0, 100));
  EXPECT_LT(first.took, kLong) << "100 waiting bytes end the read at once";

  // Just 50 bytes are left for the 100 asked, so this read lasts its whole time-out, which is
  // therefore short.
  SetTimeouts(65535, 0, 80);
  const Read rest = ReadUpTo(100);
  EXPECT_TRUE(rest.ok);
  EXPECT_EQ(rest.bytes, sent.substr(100));
}

// Among the 256 values are NUL, CR, Ctrl-C, XON and XOFF, which a terminal that is not raw would
// act on, change or swallow. Each direction is tried by itself.
TEST_F(ReadWrite, EveryByteValueGoesThroughUnchanged) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  SetTimeouts(0, 0, 0, 0, 0);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(port, all.data(), static_cast<DWORD>(all.size()), &written, nullptr));
  EXPECT_EQ(written, all.size());
  EXPECT_EQ(pty.Receive(all.size(), kLong), all);

  pty.Send(all);
  // A lost byte ends the read after two seconds with a short string instead of blocking the test
  // for good.
  SetTimeouts(0, 0, 2000);
  EXPECT_EQ(ReadUpTo(256).bytes, all);
}

TEST_F(ReadWrite, HangUpEndsAReadAtOnceAndLaterCallsFailAtOnce) {
  // The time-out lies beyond kLong, so a read that ends before that was ended by the hang-up.
  SetTimeouts(0, 0, 10000);
  Later(milliseconds(100), [this] { pty.HangUp(); });
  const Read read = ReadUpTo(100);
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.error, ERROR_BAD_UNIT);
  EXPECT_LT(read.took, kLong);

  // The failure has to last: a second read must not wait out its ten seconds on a line that is
  // gone.
  const Read again = ReadUpTo(100);
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.error, ERROR_BAD_UNIT);
  EXPECT_LT(again.took, kLong);

  DWORD written = 99;
  EXPECT_FALSE(WriteFile(port, "x", 1, &written, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_BAD_UNIT);
  EXPECT_EQ(written, 0u);
}

// With fOutX set, an XOFF from the far end stops the port's output instead of arriving as data,
// which lets a test hold a write back for as long as it likes.
class XoffHeldWrite : public ReadWrite {
 protected:
  void SetUp() override {
    ReadWrite::SetUp();
    DCB dcb{};
    ASSERT_TRUE(BuildCommDCBA("COM2", &dcb));
    dcb.BaudRate = CBR_9600;
    dcb.ByteSize = 8;
    dcb.fOutX = dcb.fInX = 1;
    ASSERT_TRUE(SetCommState(port, &dcb));
  }

  // Until the port has taken in the far end's XOFF or XON.
  void WaitUntilWritable(bool writable) {
    // A stopped pseudo-terminal has no room for output, so POLLOUT goes away after an XOFF and
    // comes back after an XON. The loop also ends after kLong without a word, leaving the failure
    // to the checks that follow.
    const auto end = Clock::now() + kLong;
    for (;;) {
      pollfd entry{pty.SlaveFd(), POLLOUT, 0};
      poll(&entry, 1, 10);
      if (((entry.revents & POLLOUT) != 0) == writable || Clock::now() > end) return;
    }
  }
};

TEST_F(XoffHeldWrite, EndsAtItsTimeoutWithAShortCount) {
  pty.Send("\x13");
  WaitUntilWritable(false);
  SetTimeouts(0, 0, 0, 0, 80);
  DWORD written = 99;
  const auto start = Clock::now();
  // Running out of time is no error for a write: it returns TRUE, and only the count tells that
  // bytes are missing.
  EXPECT_TRUE(WriteFile(port, "hello\r", 6, &written, nullptr));
  EXPECT_GE(Since(start), milliseconds(70));
  EXPECT_LT(written, 6u);
  // Exactly the bytes counted may reach the far end. With a count of 0 this expects an empty
  // string.
  EXPECT_EQ(pty.Receive(6, milliseconds(50)), std::string("hello\r").substr(0, written));

  pty.Send("\x11");
  // The 80 ms limit is still set, so the write waits for the XON to take effect rather than race
  // against it.
  WaitUntilWritable(true);
  EXPECT_TRUE(WriteFile(port, "AT\r", 3, &written, nullptr));
  EXPECT_EQ(written, 3u);
  EXPECT_EQ(pty.Receive(3, kLong), "AT\r");
}

struct BadHandleRow {
  const char* what;
  HANDLE handle;
};

std::ostream& operator<<(std::ostream& out, const BadHandleRow& row) { return out << row.what; }

class BadHandles : public testing::TestWithParam<BadHandleRow> {};

TEST_P(BadHandles, FailAtOnceWithInvalidHandle) {
  HANDLE handle = GetParam().handle;
  char buffer[8];
  // A value other than 0, so that the zero expected after the failed call must have been stored by
  // it; set again before the write.
  DWORD count = 77;
  EXPECT_FALSE(ReadFile(handle, buffer, sizeof buffer, &count, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(count, 0u);
  count = 77;
  EXPECT_FALSE(WriteFile(handle, "x", 1, &count, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(count, 0u);

  DCB dcb{};
  COMMTIMEOUTS timeouts{};
  EXPECT_FALSE(GetCommState(handle, &dcb));
  EXPECT_FALSE(SetCommState(handle, &dcb));
  EXPECT_FALSE(SetCommMask(handle, EV_RXFLAG));
  EXPECT_FALSE(GetCommTimeouts(handle, &timeouts));
  EXPECT_FALSE(SetCommTimeouts(handle, &timeouts));
  EXPECT_FALSE(CloseHandle(handle));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Its address is a valid pointer that no open returned, so being neither null nor
// INVALID_HANDLE_VALUE is not enough to pass for a port.
int not_a_port;
INSTANTIATE_TEST_SUITE_P(Handles, BadHandles,
                         testing::Values(BadHandleRow{"None", nullptr}, BadHandleRow{"Invalid", INVALID_HANDLE_VALUE},
                                         BadHandleRow{"NotAPort", &not_a_port}),
                         [](const testing::TestParamInfo<BadHandleRow>& info) { return std::string(info.param.what); });

// The handle keeps its old value after CloseHandle; reading from it or closing it a second time
// must be refused.
TEST(ClosedHandle, IsNoLongerAPort) {
  PortMap map;
  PtyPort pty(map, 1);
  HANDLE port = OpenPort("COM1");
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(CloseHandle(port));
  DWORD count = 5;
  char buffer[4];
  EXPECT_FALSE(ReadFile(port, buffer, sizeof buffer, &count, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(CloseHandle(port));
}

}  // namespace
