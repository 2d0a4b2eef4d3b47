// What the operator is told of the line errors counted during a reception:
// each kind with its count, and what it most likely means, said once for
// the kinds that mean the same; nothing when nothing was counted or the
// driver counts nothing.
#include <gtest/gtest.h>

#include <string>

#include "exchange/line_errors.h"

namespace {

// The leading true marks the counts as really taken. Counts(0, 0, 0, 0, 0) thus differs from a
// default LineErrorCounts{}, and the table checks that both say nothing.
win32::LineErrorCounts Counts(DWORD frame, DWORD parity, DWORD overrun, DWORD rx_over, DWORD breaks) {
  return win32::LineErrorCounts{true, frame, parity, overrun, rx_over, breaks};
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++found;
  return found;
}

TEST(LineErrorWords, NothingCountedSaysNothing) {
  EXPECT_EQ(LineErrorWords(win32::LineErrorCounts{}), "");
  EXPECT_EQ(LineErrorWords(Counts(0, 0, 0, 0, 0)), "");
  EXPECT_FALSE(AnyLineError(Counts(0, 0, 0, 0, 0)));
}

// One of a kind and several: the count, the word in the singular or the
// plural, and the kind's cause on a line of its own.
TEST(LineErrorWords, EachKindWithItsCountAndItsCause) {
  for (const win32::LineErrorKind& kind : win32::kLineErrorKinds) {
    const LineErrorKindWords* words = WordsOfLineError(kind.flag);
    ASSERT_NE(words, nullptr) << kind.name << " has no words";
    for (DWORD count : {1u, 12u}) {
      win32::LineErrorCounts counts = Counts(0, 0, 0, 0, 0);
      counts.*kind.count = count;
      const std::string said = LineErrorWords(counts);
      EXPECT_TRUE(AnyLineError(counts)) << kind.name;
      EXPECT_EQ(said, "Erreurs de ligne pendant la réception : " + std::to_string(count) + " " +
                          (count > 1 ? words->many : words->one) + ".\n" + words->cause)
          << kind.name;
    }
  }
}

// Everything at once: the counts in the table's order, and each cause once.
TEST(LineErrorWords, EveryKindAtOnceSaysEachCauseOnce) {
  const std::string said = LineErrorWords(Counts(1, 1, 1, 1, 2));
  EXPECT_EQ(said.substr(0, said.find('\n')),
            "Erreurs de ligne pendant la réception : 1 erreur de trame, 1 erreur de parité, 1 débordement de "
            "l'UART, 1 débordement du tampon de réception, 2 breaks.");
  for (const win32::LineErrorKind& kind : win32::kLineErrorKinds)
    EXPECT_EQ(Occurrences(said, std::string("\n") + WordsOfLineError(kind.flag)->cause), 1u) << kind.name;
  EXPECT_EQ(Occurrences(said, "\n"), 3u) << said;
}

// No port held (a failed "OK"): nothing to count, nothing fails.
TEST(LineErrorsSince, NoPortCountsNothing) {
  StartCountingLineErrors(nullptr);
  EXPECT_FALSE(LineErrorsSince(nullptr).counted);
}

}  // namespace
