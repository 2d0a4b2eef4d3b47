// What the operator is told of the line errors counted during a reception:
// each kind with its count, and what it most likely means; nothing when
// nothing was counted or the driver counts nothing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "exchange/line_errors.h"

namespace {

// The name also ends the test's name through the lambda given to the suite below, so it must be
// unique among the rows and hold only letters, digits or underscores.
struct Words {
  const char* name;
  win32::LineErrorCounts counts;
  std::string said;  // "" for nothing said
};
void PrintTo(const Words& words, std::ostream* out) { *out << words.name; }

// The leading true marks the counts as really taken. Counts(0, 0, 0, 0, 0) thus differs from a
// default LineErrorCounts{}, and the table checks that both say nothing.
win32::LineErrorCounts Counts(DWORD frame, DWORD parity, DWORD overrun, DWORD rx_over, DWORD breaks) {
  return win32::LineErrorCounts{true, frame, parity, overrun, rx_over, breaks};
}

// Frame and parity errors share this cause: 3 frame and 2 parity errors still give it once. Like
// the two below, it starts with the newline that parts it from the text before.
const std::string kFormat =
    "\nTrame ou parité : le correspondant émet sans doute à une autre vitesse ou dans un autre format (bits de "
    "données, parité, bits de stop).";
const std::string kLost =
    "\nDébordement : des octets ont été perdus (pas de contrôle de flux, ou machine trop occupée).";
const std::string kBreak =
    "\nBreak : la ligne est tenue à l'état d'espace (câble coupé, correspondant éteint, ou fils d'émission et de "
    "réception croisés).";
const std::string kHead = "Erreurs de ligne pendant la réception : ";

class LineErrorWords : public testing::TestWithParam<Words> {};

TEST_P(LineErrorWords, NameEachErrorItsCountAndItsLikelyCause) {
  // The leading :: reaches the function under test; inside the fixture the bare name means the
  // fixture class itself.
  EXPECT_EQ(::LineErrorWords(GetParam().counts), GetParam().said);
  EXPECT_EQ(AnyLineError(GetParam().counts), !GetParam().said.empty());
}

// One takes the singular and more the plural: 1 gives "1 erreur de trame", 12 gives "12 erreurs de
// parité". The last row fixes the order, all counts first, then the causes as format, loss, break.
INSTANTIATE_TEST_SUITE_P(
    Counts, LineErrorWords,
    testing::Values(Words{"NotCounted", win32::LineErrorCounts{}, ""}, Words{"NoneCounted", Counts(0, 0, 0, 0, 0), ""},
                    Words{"OneFrame", Counts(1, 0, 0, 0, 0), kHead + "1 erreur de trame." + kFormat},
                    Words{"ParityOnly", Counts(0, 12, 0, 0, 0), kHead + "12 erreurs de parité." + kFormat},
                    Words{"FrameAndParity", Counts(3, 2, 0, 0, 0),
                          kHead + "3 erreurs de trame, 2 erreurs de parité." + kFormat},
                    Words{"Overruns", Counts(0, 0, 2, 1, 0),
                          kHead + "2 débordements de l'UART, 1 débordement du tampon de réception." + kLost},
                    Words{"OneBreak", Counts(0, 0, 0, 0, 1), kHead + "1 break." + kBreak},
                    Words{"Everything", Counts(1, 1, 1, 1, 2),
                          kHead +
                              "1 erreur de trame, 1 erreur de parité, 1 débordement de l'UART, 1 débordement du "
                              "tampon de réception, 2 breaks." +
                              kFormat + kLost + kBreak}),
    [](const testing::TestParamInfo<Words>& info) { return std::string(info.param.name); });

// No port held (a failed "OK"): nothing to count, nothing fails.
TEST(LineErrorsSince, NoPortCountsNothing) {
  StartCountingLineErrors(nullptr);
  EXPECT_FALSE(LineErrorsSince(nullptr).counted);
}

}  // namespace
