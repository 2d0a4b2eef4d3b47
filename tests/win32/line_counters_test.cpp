// How the driver's error counters become ClearCommError's flags and counts,
// on its own: each counter to its flag, several at once, a counter that
// wrapped, and a driver that counts nothing. A pseudo-terminal counts
// nothing, so on one ClearCommError always says no error.
#include "platform/win32/src/line_counters.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/pty_port.h"
#include "tests/win32/open_port.h"

namespace {

using win32::LineCounters;
using win32::LineErrorCounts;

// Two readings of the driver's counters and what their difference must give: in the Parity row the
// count goes from 7 to 9, so CE_RXPARITY and a parity count of 2.
struct CounterCase {
  const char* name;
  LineCounters before, after;
  DWORD flags;
  LineErrorCounts counts;
};
void PrintTo(const CounterCase& c, std::ostream* out) { *out << c.name; }

// The leading true marks a reading that the driver did give, even one of zeros; LineCounters{} in
// the table is the reading without it.
LineCounters Counted(std::uint32_t frame, std::uint32_t parity, std::uint32_t overrun, std::uint32_t buf_overrun,
                     std::uint32_t brk) {
  return LineCounters{true, frame, parity, overrun, buf_overrun, brk};
}
LineErrorCounts Counts(DWORD frame, DWORD parity, DWORD overrun, DWORD rx_over, DWORD breaks) {
  return LineErrorCounts{true, frame, parity, overrun, rx_over, breaks};
}

class LineErrorsBetween : public testing::TestWithParam<CounterCase> {};

TEST_P(LineErrorsBetween, GivesEachCounterItsFlag) {
  const CounterCase& c = GetParam();
  // Starts nonzero, so that a call that leaves the flags unwritten fails the rows expecting 0 as
  // well.
  DWORD flags = 0xdead;
  LineErrorCounts counts;
  win32::LineErrorsBetween(c.before, c.after, &flags, &counts);
  EXPECT_EQ(flags, c.flags);
  EXPECT_EQ(counts.counted, c.counts.counted);
  EXPECT_EQ(counts.frame, c.counts.frame);
  EXPECT_EQ(counts.parity, c.counts.parity);
  EXPECT_EQ(counts.overrun, c.counts.overrun);
  EXPECT_EQ(counts.rx_over, c.counts.rx_over);
  EXPECT_EQ(counts.breaks, c.counts.breaks);
}

// The row All has a different difference for each counter, 1 to 5, so that two swapped fields
// show. Wrapped needs unsigned 32-bit subtraction: 1 - 0xfffffffe is 3. CountedOnlyAfter has no
// first reading to subtract from, so its fives must not be reported as new errors.
INSTANTIATE_TEST_SUITE_P(
    Counters, LineErrorsBetween,
    testing::Values(
        CounterCase{"Nothing", Counted(4, 3, 2, 1, 5), Counted(4, 3, 2, 1, 5), 0, Counts(0, 0, 0, 0, 0)},
        CounterCase{"Frame", Counted(0, 0, 0, 0, 0), Counted(3, 0, 0, 0, 0), CE_FRAME, Counts(3, 0, 0, 0, 0)},
        CounterCase{"Parity", Counted(0, 7, 0, 0, 0), Counted(0, 9, 0, 0, 0), CE_RXPARITY, Counts(0, 2, 0, 0, 0)},
        CounterCase{"UartOverrun", Counted(0, 0, 0, 0, 0), Counted(0, 0, 1, 0, 0), CE_OVERRUN, Counts(0, 0, 1, 0, 0)},
        CounterCase{"BufferOverrun", Counted(0, 0, 0, 0, 0), Counted(0, 0, 0, 4, 0), CE_RXOVER, Counts(0, 0, 0, 4, 0)},
        CounterCase{"Break", Counted(0, 0, 0, 0, 1), Counted(0, 0, 0, 0, 2), CE_BREAK, Counts(0, 0, 0, 0, 1)},
        CounterCase{"All", Counted(1, 1, 1, 1, 1), Counted(2, 3, 4, 5, 6),
                    CE_FRAME | CE_RXPARITY | CE_OVERRUN | CE_RXOVER | CE_BREAK, Counts(1, 2, 3, 4, 5)},
        CounterCase{"Wrapped", Counted(0xfffffffe, 0, 0, 0, 0), Counted(1, 0, 0, 0, 0), CE_FRAME,
                    Counts(3, 0, 0, 0, 0)},
        CounterCase{"NotCounted", LineCounters{}, LineCounters{}, 0, LineErrorCounts{}},
        CounterCase{"CountedOnlyAfter", LineCounters{}, Counted(5, 5, 5, 5, 5), 0, LineErrorCounts{}}),
    [](const testing::TestParamInfo<CounterCase>& info) { return std::string(info.param.name); });

TEST(ClearCommErrorLineErrors, APseudoTerminalCountsNone) {
  PortMap map;
  PtyPort pty(map, 1);
  HANDLE port = OpenPort("COM1");
  ASSERT_NE(port, INVALID_HANDLE_VALUE) << GetLastError();
  // The explicit length keeps the leading NUL byte; built from the bare literal, the string would
  // be empty and nothing would be sent.
  pty.Send(std::string("\0\xff\x80", 3));
  // The error word and the counts start with stale values, so the zeros and the false expected
  // below can only come from the call.
  DWORD errors = 99;
  LineErrorCounts counts;
  counts.counted = true;
  counts.frame = 1;
  ASSERT_TRUE(ClearCommError(port, &errors, nullptr, &counts)) << GetLastError();
  EXPECT_EQ(errors, 0u);
  EXPECT_FALSE(counts.counted);
  EXPECT_EQ(counts.frame, 0u);
  EXPECT_TRUE(CloseHandle(port));
}

}  // namespace
