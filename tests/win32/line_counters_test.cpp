// How the driver's error counters become ClearCommError's flags and counts,
// on its own: each counter to its flag, several at once, a counter that
// wrapped, and a driver that counts nothing. A pseudo-terminal counts
// nothing, so on one ClearCommError always says no error.
#include "platform/win32/src/line_counters.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/pty_port.h"
#include "tests/win32/open_port.h"

namespace {

using win32::LineCounters;
using win32::LineErrorCounts;

// One row of the table: two readings of the counters, and the flags and counts that the step from
// the first to the second must give.
struct CounterCase {
  std::string name;
  LineCounters before, after;
  DWORD flags;
  LineErrorCounts counts;
};
// GoogleTest finds this by argument lookup and prints the name of a failing row instead of its raw
// bytes.
void PrintTo(const CounterCase& c, std::ostream* out) { *out << c.name; }

// The leading true marks the reading as counted; a default LineCounters{} stands for a driver that
// gave none.
LineCounters Counted(DWORD frame, DWORD parity, DWORD overrun, DWORD rx_over, DWORD breaks) {
  return LineCounters{true, frame, parity, overrun, rx_over, breaks};
}
// The same function under a second name, so that expected results read as counts in the rows
// below. It works because its result also serves as a LineErrorCounts.
const auto Counts = Counted;

// Each kind alone: its counter grows by 2 from 5, the others stay.
std::vector<CounterCase> EachKindAlone() {
  std::vector<CounterCase> cases;
  for (const win32::LineErrorKind& kind : win32::kLineErrorKinds) {
    CounterCase c{kind.name, Counted(5, 5, 5, 5, 5), Counted(5, 5, 5, 5, 5), kind.flag, Counts(0, 0, 0, 0, 0)};
    // kind.count is a pointer to member, so one loop reaches each counter: 7 after 5 must be
    // reported as 2.
    c.after.*kind.count = 7;
    c.counts.*kind.count = 2;
    // The name becomes part of a test name, where GoogleTest allows no spaces.
    for (char& ch : c.name)
      if (ch == ' ') ch = '_';
    cases.push_back(c);
  }
  return cases;
}

class LineErrorsBetween : public testing::TestWithParam<CounterCase> {};

TEST_P(LineErrorsBetween, GivesEachCounterItsFlag) {
  const CounterCase& c = GetParam();
  // Starts as junk, so a row that expects 0 passes only if the call writes the flags itself.
  DWORD flags = 0xdead;
  LineErrorCounts counts;
  win32::LineErrorsBetween(c.before, c.after, &flags, &counts);
  EXPECT_EQ(flags, c.flags);
  EXPECT_EQ(counts.counted, c.counts.counted);
  for (const win32::LineErrorKind& kind : win32::kLineErrorKinds)
    EXPECT_EQ(counts.*kind.count, c.counts.*kind.count) << kind.name;
}

INSTANTIATE_TEST_SUITE_P(EachKind, LineErrorsBetween, testing::ValuesIn(EachKindAlone()),
                         [](const testing::TestParamInfo<CounterCase>& info) { return info.param.name; });

// Wrapped: from 0xfffffffe to 1 is three steps (0xffffffff, 0, 1), which unsigned subtraction
// gives as 3. CountedOnlyAfter: with no first reading to compare with, the 5s are not taken for
// new errors.
INSTANTIATE_TEST_SUITE_P(
    Counters, LineErrorsBetween,
    testing::Values(CounterCase{"Nothing", Counted(4, 3, 2, 1, 5), Counted(4, 3, 2, 1, 5), 0, Counts(0, 0, 0, 0, 0)},
                    CounterCase{"All", Counted(1, 1, 1, 1, 1), Counted(2, 3, 4, 5, 6),
                                CE_FRAME | CE_RXPARITY | CE_OVERRUN | CE_RXOVER | CE_BREAK, Counts(1, 2, 3, 4, 5)},
                    CounterCase{"Wrapped", Counted(0xfffffffe, 0, 0, 0, 0), Counted(1, 0, 0, 0, 0), CE_FRAME,
                                Counts(3, 0, 0, 0, 0)},
                    CounterCase{"NotCounted", LineCounters{}, LineCounters{}, 0, LineErrorCounts{}},
                    CounterCase{"CountedOnlyAfter", LineCounters{}, Counted(5, 5, 5, 5, 5), 0, LineErrorCounts{}}),
    [](const testing::TestParamInfo<CounterCase>& info) { return info.param.name; });

// Every kind has a flag and a count of its own, so that none hides another.
TEST(LineErrorKinds, EachHasAFlagAndACountOfItsOwn) {
  DWORD seen = 0;
  for (const win32::LineErrorKind& kind : win32::kLineErrorKinds) {
    EXPECT_NE(kind.flag, 0u) << kind.name;
    // seen gathers the flags of the kinds already visited, so a shared bit shows up at the second
    // kind that uses it.
    EXPECT_EQ(seen & kind.flag, 0u) << kind.name;
    seen |= kind.flag;
    for (const win32::LineErrorKind& other : win32::kLineErrorKinds) {
      if (&other == &kind) continue;
      EXPECT_FALSE(other.count == kind.count) << kind.name << " and " << other.name;
    }
  }
}

TEST(ClearCommErrorLineErrors, APseudoTerminalCountsNone) {
  PortMap map;
  PtyPort pty(map, 1);
  HANDLE port = OpenPort("COM1");
  ASSERT_NE(port, INVALID_HANDLE_VALUE) << GetLastError();
  // The length is given because the first byte is a NUL, which would otherwise end the string at
  // once.
  pty.Send(std::string("\0\xff\x80", 3));
  DWORD errors = 99;
  LineErrorCounts counts;
  // Filled with false findings beforehand: the call must clear them, not just leave the struct
  // alone.
  counts.counted = true;
  counts.frame = 1;
  ASSERT_TRUE(ClearCommError(port, &errors, nullptr, &counts)) << GetLastError();
  EXPECT_EQ(errors, 0u);
  EXPECT_FALSE(counts.counted);
  EXPECT_EQ(counts.frame, 0u);
  EXPECT_TRUE(CloseHandle(port));
}

}  // namespace
