// The parts of testrs232-loop that need no port: the pattern and how what
// came back is compared with it, what a measured rate says of the
// settings, and the combinations the command line names.
#include <cmath>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "loop/combinations.h"
#include "loop/line_rate.h"
#include "loop/pattern.h"
#include "loop/wiring.h"

namespace {

// Feeds fixed inputs to the functions that make the pattern, compare bytes, judge a rate, read a
// combination and describe the wires, and checks what they return, with no device opened. Three
// suites are tables: a row struct holds one case's input and expected answer, a TEST_P body runs
// it, and the lambda closing the INSTANTIATE call takes the test's name from the row. The rows for
// Compare carry a function that damages a copy of the pattern, so their expected positions are
// offsets in the bytes sent. The tests share no changing state, so their order does not matter.
TEST(LoopPattern, FitsTheDataBitsAndNeverRepeatsAByte) {
  for (unsigned bits : {7u, 8u}) {
    const std::string bytes = Pattern(5000, bits, 42);
    ASSERT_EQ(bytes.size(), 5000u);
    bool high = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      high = high || (static_cast<unsigned char>(bytes[i]) & 0x80) != 0;
      if (i > 0) {
        // Equal neighbours would make a position ambiguous: from A A B, losing either A gives A B,
        // and swapping the two shows nothing. The exact offsets expected by the LoopCompare rows
        // rest on this.
        ASSERT_NE(bytes[i], bytes[i - 1]) << i;
      }
    }
    // Works both ways: 7 bits must give no byte with the top bit set, and 8 bits must give at
    // least one, or a line that drops the eighth bit would go unseen.
    EXPECT_EQ(high, bits == 8);
  }
  // The same three arguments must give the same bytes, and another third argument must give
  // others.
  EXPECT_EQ(Pattern(100, 8, 7), Pattern(100, 8, 7));
  EXPECT_NE(Pattern(100, 8, 7), Pattern(100, 8, 8));
}

// What came back, made from the pattern as a bad adapter would.
struct CompareRow {
  const char* name;
  // Takes the string by value, so the damage is done to a copy and the bytes sent stay intact for
  // the comparison. Only lambdas without captures convert to this pointer type.
  std::string (*damage)(std::string);
  // Filled by position in the rows, so their order matters; first is the offset in the bytes sent
  // where the two begin to differ.
  std::size_t lost, changed, doubled, extra, swapped, first;
};

// GoogleTest finds this by overload lookup and prints the name in failure messages instead of the
// struct's raw bytes.
void PrintTo(const CompareRow& row, std::ostream* os) { *os << row.name; }

class LoopCompare : public testing::TestWithParam<CompareRow> {};

TEST_P(LoopCompare, NamesWhatHappened) {
  const CompareRow& row = GetParam();
  const std::string sent = Pattern(600, 8, 3);
  const Comparison c = Compare(sent, row.damage(sent));
  // The zeros matter as much as the counts: one lost byte shifts the 449 or so after it, and none
  // of them may be reported as changed.
  EXPECT_EQ(c.lost, row.lost);
  EXPECT_EQ(c.changed, row.changed);
  EXPECT_EQ(c.doubled, row.doubled);
  EXPECT_EQ(c.extra, row.extra);
  EXPECT_EQ(c.swapped, row.swapped);
  EXPECT_EQ(c.first_sent, row.first);
}

// Expected as the first difference when nothing differs; 0 would not do, since it is a real
// offset, as in NothingBack.
const std::size_t kNone = std::string::npos;

INSTANTIATE_TEST_SUITE_P(
    Damage, LoopCompare,
    testing::Values(
        CompareRow{"Same", [](std::string s) { return s; }, 0, 0, 0, 0, 0, kNone},
        CompareRow{"OneLost", [](std::string s) { return s.erase(150, 1); }, 1, 0, 0, 0, 0, 150},
        CompareRow{"OneLostInEachHundred",
                   [](std::string s) {
                     // Goes from the back (550, 450, down to 50) so that an erasure does not move
                     // the places still to come. After 50 the subtraction wraps to a huge unsigned
                     // value, which still passes the first test; it is the comparison with the
                     // size that ends the loop, after six erasures.
                     for (std::size_t at = 550; at >= 50 && at < s.size(); at -= 100) s.erase(at, 1);
                     return s;
                   },
                   6, 0, 0, 0, 0, 50},
        CompareRow{"ThreeLostTogether", [](std::string s) { return s.erase(10, 3); }, 3, 0, 0, 0, 0, 10},
        CompareRow{"OneChanged",
                   [](std::string s) {
                     s[200] = static_cast<char>(s[200] ^ 0x10);
                     return s;
                   },
                   0, 1, 0, 0, 0, 200},
        CompareRow{"OneDoubled", [](std::string s) { return s.insert(300, 1, s[299]); }, 0, 0, 1, 0, 0, 300},
        CompareRow{"OneAdded", [](std::string s) { return s.insert(300, 1, static_cast<char>(s[299] ^ 0x55)); }, 0, 0,
                   0, 1, 0, 300},
        CompareRow{"TwoSwapped",
                   [](std::string s) {
                     // A swapped pair counts once, at its first byte, and not as two changed
                     // bytes.
                     std::swap(s[400], s[401]);
                     return s;
                   },
                   0, 0, 0, 0, 1, 400},
        CompareRow{"TailLost", [](std::string s) { return s.substr(0, 500); }, 100, 0, 0, 0, 0, 500},
        CompareRow{"NothingBack", [](std::string) { return std::string(); }, 600, 0, 0, 0, 0, 0}),
    [](const testing::TestParamInfo<CompareRow>& info) { return std::string(info.param.name); });

// A line of 7 bits masks the eighth: the 8-bit pattern's high bits change.
TEST(LoopCompareMasked, EightBitsThroughSevenAreChanged) {
  std::string sent = Pattern(600, 8, 3);
  std::string back = sent;
  std::size_t high = 0;
  for (char& c : back) {
    // Counted before the mask on the next line, which would leave no high bit to find.
    if ((static_cast<unsigned char>(c) & 0x80) != 0) ++high;
    c = static_cast<char>(c & 0x7F);
  }
  const Comparison c = Compare(sent, back);
  EXPECT_FALSE(c.Clean());
  // The split between the three counts is left open, because a masked byte may happen to equal a
  // byte nearby. Their sum need only reach half of the high bytes: with 300 of them, 150 is
  // enough.
  EXPECT_GE(c.changed + c.lost + c.extra, high / 2);
}

TEST(LoopBytesAround, ShowsTheByteInBrackets) {
  const std::string bytes("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a", 10);
  // Offsets start at 0, so offset 5 is the byte 06, with two neighbours on either side. The
  // ellipsis stands only on a side where bytes are left out.
  EXPECT_EQ(BytesAround(bytes, 5, 2), "… 04 05 [06] 07 08 …");
  EXPECT_EQ(BytesAround(bytes, 0, 2), "[01] 02 03 …");
  // An offset equal to the size is allowed and shown as the end; Compare gives such an offset for
  // what came back when a tail is lost.
  EXPECT_EQ(BytesAround(bytes, 10, 2), "… 09 0a [fin]");
  EXPECT_EQ(BytesAround(std::string(), 0, 2), "[fin]");
}

struct RateRow {
  const char* name;
  const char* combination;  // as --only takes it
  double measured;          // characters per second
  RateJudgement::Kind kind;
  const char* says;  // the start of what is said
};

void PrintTo(const RateRow& row, std::ostream* os) { *os << row.name; }

class LoopRate : public testing::TestWithParam<RateRow> {};

TEST_P(LoopRate, SaysWhatTheAdapterDid) {
  const RateRow& row = GetParam();
  const std::optional<Combination> combination = ParseCombination(row.combination);
  // An assertion that stops the test, because the optional is dereferenced just below.
  ASSERT_TRUE(combination);
  const RateJudgement judged = JudgeRate(row.measured, *combination);
  EXPECT_EQ(judged.kind, row.kind) << judged.what;
  // rfind with position 0 can match only at the start, so this is a prefix test and the rest of
  // the sentence is free.
  EXPECT_EQ(judged.what.rfind(row.says, 0), 0u) << judged.what;
}

// A character takes one start bit, the data bits, a parity bit if there is one, and the stop bits.
// 9600:8N1 is 10 bits, so 960 characters per second; 8E1 is 11 bits, about 873, so a measured 960
// means that a bit was left out. 1200:7E2 is 11 bits, about 109, and 1.9 % above that still holds.
// When no dropped bit explains the rate, it is turned back into a speed: 240 × 10 gives 2400
// bauds, and 700 × 10 gives 7000, which is no standard speed and is said as approximate.
INSTANTIATE_TEST_SUITE_P(
    Rates, LoopRate,
    testing::Values(RateRow{"Held", "9600:8N1", 958.0, RateJudgement::kHeld, ""},
                    RateRow{"HeldWithinTolerance", "1200:7E2", 1200.0 / 11 * 1.019, RateJudgement::kHeld, ""},
                    RateRow{"ParityIgnored", "9600:8E1", 9600.0 / 10, RateJudgement::kWrong,
                            "la parité semble ignorée : 10 bits par caractère au lieu de 11"},
                    RateRow{"ParityIgnoredSevenBits", "9600:7E1", 9600.0 / 9, RateJudgement::kWrong,
                            "la parité semble ignorée : 9 bits par caractère au lieu de 10"},
                    RateRow{"SecondStopBitIgnored", "9600:8N2", 960.0, RateJudgement::kWrong,
                            "le second bit de stop semble ignoré : 10 bits par caractère au lieu de 11"},
                    RateRow{"BothIgnored", "2400:7E2", 2400.0 / 9, RateJudgement::kWrong,
                            "la parité et le second bit de stop semblent ignorés : 9 bits par caractère au lieu de 11"},
                    RateRow{"AnotherSpeed", "9600:8N1", 240.0, RateJudgement::kWrong,
                            "la vitesse mesurée est de 2400 bauds, pas 9600"},
                    RateRow{"StuckAtItsOwnSpeed", "1200:8N1", 11520.0, RateJudgement::kWrong,
                            "la vitesse mesurée est de 115200 bauds, pas 1200"},
                    RateRow{"NoStandardSpeed", "9600:8N1", 700.0, RateJudgement::kWrong,
                            "la vitesse mesurée est d'environ 7000 bauds, pas 9600"},
                    RateRow{"FarFasterThanALine", "9600:8N1", 5e6, RateJudgement::kNotMeasurable,
                            "les octets reviennent bien plus vite"},
                    RateRow{"NothingToMeasure", "9600:8N1", 0, RateJudgement::kNotMeasurable, "trop peu"}),
    [](const testing::TestParamInfo<RateRow>& info) { return std::string(info.param.name); });

TEST(LoopCombinations, ReadAsTheWindowOffersThem) {
  struct {
    const char* text;
    const char* name;  // "" when refused
  } rows[] = {{"2400:7E2", "2400 7E2"}, {"9600:8n1", "9600 8N1"},
              {"1200:8P1", "1200 8E1"}, {"4800:7I2", "4800 7O2"},
              {"4800:8o1", "4800 8O1"}, {"19200:8N1", ""},
              {"9600:6N1", ""},         {"9600:8M1", ""},
              {"9600:8N3", ""},         {"9600", ""},
              {"9600:8N1x", ""},        {":8N1", ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const std::optional<Combination> c = ParseCombination(row.text);
    EXPECT_EQ(c ? c->Name() : std::string(), row.name);
  }
}

TEST(LoopCombinations, DefaultRunCoversTheWindowsChoices) {
  bool speeds[4] = {}, seven = false, eight = false, none = false, even = false, odd = false, two = false;
  for (const Combination& c : DefaultCombinations()) {
    // The shifts give 1200, 2400, 4800 and 9600. The flags add up over the whole run, so a setting
    // need only occur in some combination, not in all pairings.
    for (int i = 0; i < 4; ++i) speeds[i] = speeds[i] || c.baud == (1200u << i);
    seven = seven || c.data == 7;
    eight = eight || c.data == 8;
    none = none || c.parity == NOPARITY;
    even = even || c.parity == EVENPARITY;
    odd = odd || c.parity == ODDPARITY;
    two = two || c.stop == TWOSTOPBITS;
  }
  EXPECT_TRUE(speeds[0] && speeds[1] && speeds[2] && speeds[3]);
  EXPECT_TRUE(seven && eight && none && even && odd && two);
  EXPECT_EQ(QuickCombination().Name(), "9600 8N1");
}

// The inputs read with neither output, with DTR alone and with RTS alone,
// and what the wires row says of them.
struct WiresRow {
  const char* name;
  // When set, a DCD that stays on is not reported, DCD is not required to follow DTR, and a
  // missing DSR is named without pin numbers.
  bool internal;
  WireReadings readings;
  const char* found;
  const char* result;
};

void PrintTo(const WiresRow& row, std::ostream* os) { *os << row.name; }

class LoopWires : public testing::TestWithParam<WiresRow> {};

TEST_P(LoopWires, AreReportedAndAMissingOrCrossedWireNamed) {
  const WiresRow& row = GetParam();
  const ReportRow wires = WiringRow(row.readings, row.internal);
  EXPECT_EQ(wires.back, row.found);
  EXPECT_EQ(wires.result, row.result);
  // The state must agree with the text: any result other than OK is a failure. The std::string is
  // needed, as comparing two char pointers would compare addresses.
  EXPECT_EQ(wires.state, std::string(row.result) == "OK" ? ReportRow::kHeld : ReportRow::kFailed);
}

constexpr DWORD kDsr = MS_DSR_ON, kDcd = MS_RLSD_ON, kCts = MS_CTS_ON, kRi = MS_RING_ON;

// An input is credited to an output when it is on with that output alone and off with neither. In
// Plug, DSR and DCD appear only in the second reading, so they follow DTR. In CtsAlwaysOn, CTS is
// in all three readings, so it is credited to nothing and reported as always on. RI is optional:
// Plug passes without it and PlugWithRing passes with it. NoWires and Crossed show that several
// faults are joined in one result, in the order DSR, DCD, CTS.
INSTANTIATE_TEST_SUITE_P(
    Plugs, LoopWires,
    testing::Values(
        WiresRow{"Plug", false, {0, kDsr | kDcd, kCts}, "DTR → DSR et DCD, RTS → CTS", "OK"},
        WiresRow{"PlugWithRing", false, {0, kDsr | kDcd | kRi, kCts}, "DTR → DSR, DCD et RI, RTS → CTS", "OK"},
        WiresRow{
            "DcdMissing", false, {0, kDsr, kCts}, "DTR → DSR, RTS → CTS", "DCD ne suit pas DTR (fil 4–1 manquant ?)"},
        WiresRow{"NoWires",
                 false,
                 {0, 0, 0},
                 "DTR → rien, RTS → rien",
                 "DSR ne suit pas DTR (fil 4–6 manquant ?) ; DCD ne suit pas DTR (fil 4–1 manquant ?) ; CTS ne suit "
                 "pas RTS (fil 7–8 manquant ?)"},
        WiresRow{"Crossed",
                 false,
                 {0, kCts, kDsr | kDcd},
                 "DTR → CTS, RTS → DSR et DCD",
                 "DSR suit RTS au lieu de DTR (fils croisés) ; DCD suit RTS au lieu de DTR (fils croisés) ; CTS suit "
                 "DTR au lieu de RTS (fils croisés)"},
        WiresRow{"CtsAlwaysOn",
                 false,
                 {kCts, kDsr | kDcd | kCts, kCts},
                 "DTR → DSR et DCD, RTS → rien",
                 "CTS est toujours actif"},
        // OUT2 keeps DCD on in the 8250's loop: the UART's, not a wire.
        WiresRow{"Internal", true, {kDcd, kDsr | kDcd, kCts | kDcd}, "DTR → DSR, RTS → CTS", "OK"},
        WiresRow{"InternalWithoutDsr", true, {0, 0, kCts}, "DTR → rien, RTS → CTS", "DSR ne suit pas DTR"}),
    [](const testing::TestParamInfo<WiresRow>& info) { return std::string(info.param.name); });

}  // namespace
