// What the operator reads and hears of the modem lines, and when a change
// of DSR or DCD is said: at once, then at most once a second for a line
// that keeps changing, with its count.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "line/modem_line_words.h"

namespace {

using Clock = LineChangeSpeech::Clock;
using std::chrono::milliseconds;

// Builds a reading from a port that gives its lines and a driver that counts: known and counted
// are both set, so the opposite cases start from a bare ModemLines or clear the flag. The counts
// are running totals, not steps since the last reading, and dcd goes into the field rlsd.
ModemLines Lines(DWORD status, DWORD dsr = 0, DWORD dcd = 0, DWORD cts = 0) {
  ModemLines lines;
  lines.known = true;
  lines.status = status;
  lines.changes.counted = true;
  lines.changes.dsr = dsr;
  lines.changes.rlsd = dcd;
  lines.changes.cts = cts;
  return lines;
}

// An unknown name throws, so a misspelt line fails its test instead of comparing against a wrong
// entry.
const win32::ModemLine& Line(const char* name) {
  for (const win32::ModemLine& line : win32::kModemLines)
    if (std::string(line.name) == name) return line;
  throw std::logic_error(name);
}

TEST(ModemLineWords, TheSentenceNamesEachLineInTheOrderHeard) {
  EXPECT_EQ(LinesSentence(Lines(MS_DSR_ON | MS_CTS_ON)), "Lignes : DSR présent, CTS présent, DCD absent, RI absent.");
  // With no state read, the error picks the sentence: ERROR_INVALID_FUNCTION is a port without
  // such lines, ERROR_BAD_UNIT a reading that failed.
  ModemLines none;
  none.error = ERROR_INVALID_FUNCTION;
  EXPECT_EQ(LinesSentence(none), "Ce port ne donne pas l'état de ses lignes.");
  EXPECT_EQ(LinesHint(none), "Ce port ne donne pas l'état de ses lignes.");
  none.error = ERROR_BAD_UNIT;
  EXPECT_EQ(LinesSentence(none), "L'état des lignes n'a pas pu être lu.");
}

TEST(ModemLineWords, TheHintSaysWhatEachStateMeansAndItsChanges) {
  // DSR 1, DCD 3 and the default 0 for CTS cover the singular, the plural and zero, which takes
  // the singular in French.
  EXPECT_EQ(LinesHint(Lines(MS_DSR_ON | MS_RLSD_ON, 1, 3)),
            "Lignes d'entrée du port :\n"
            "DSR présent : l'équipement se dit prêt (1 changement depuis « OK »)\n"
            "CTS absent : l'équipement n'accepte plus de données (0 changement depuis « OK »)\n"
            "DCD présent : la liaison avec l'équipement distant est établie (3 changements depuis « OK »)\n"
            "RI absent : aucune sonnerie (0 changement depuis « OK »)");
  // Without counts the hint leaves the parentheses out; a 0 would claim that nothing had changed.
  ModemLines uncounted = Lines(0);
  uncounted.changes.counted = false;
  EXPECT_EQ(LinesHint(uncounted).find("changement"), std::string::npos);
}

TEST(ModemLineWords, ASilenceIsExplainedOnlyWhenDsrDcdAndCtsAreAllAbsent) {
  const std::string explained =
      "DSR, CTS et DCD sont absents : rien ne semble branché au port, ou le câble ne porte pas les lignes de "
      "contrôle.";
  EXPECT_EQ(SilenceExplained(Lines(0)), explained);
  EXPECT_EQ(SilenceExplained(Lines(MS_RING_ON)), explained);
  // A single one of the three lines present is enough to drop the explanation; RI, above, does not
  // count.
  for (DWORD one : {MS_DSR_ON, MS_CTS_ON, MS_RLSD_ON}) EXPECT_EQ(SilenceExplained(Lines(one)), "") << one;
  EXPECT_EQ(SilenceExplained(ModemLines{}), "") << "a port that gives no lines says nothing of them";
}

class Speech : public testing::Test {
 protected:
  // The state that changes are measured from: DSR and DCD present, all totals at 0.
  void SetUp() override { speech.Start(Lines(MS_DSR_ON | MS_RLSD_ON)); }
  // Time is passed in as an offset from start, so the one-second rule is tested without waiting.
  std::string At(int ms, const ModemLines& now) { return speech.Changed(now, start + milliseconds(ms)); }
  LineChangeSpeech speech;
  const Clock::time_point start = Clock::now();
};

TEST_F(Speech, AChangeOfDsrIsSaidAtOnceWithWhatItMeans) {
  EXPECT_EQ(At(0, Lines(MS_RLSD_ON, 1)), "DSR absent : l'équipement ne se dit plus prêt.");
  EXPECT_FALSE(speech.Due());
}

TEST_F(Speech, DsrAndDcdTogetherAreSaidTogether) {
  EXPECT_EQ(At(0, Lines(0, 1, 1)),
            "DSR absent : l'équipement ne se dit plus prêt. DCD absent : la liaison avec l'équipement distant est "
            "coupée.");
}

TEST_F(Speech, CtsAndRiAreShownButNotSaid) {
  EXPECT_EQ(At(0, Lines(MS_DSR_ON | MS_RLSD_ON | MS_CTS_ON, 0, 0, 1)), "");
  EXPECT_FALSE(speech.Due());
}

// Toggling ten times in 500 ms: said once, then once more a second after,
// with the count of what came between.
TEST_F(Speech, ALineThatKeepsTogglingIsSaidAtMostOnceASecondWithItsCount) {
  EXPECT_EQ(At(0, Lines(MS_RLSD_ON, 1)), "DSR absent : l'équipement ne se dit plus prêt.");
  // i is both the reading's number and the running total. Even readings have DSR present, so the
  // last one, at 500 ms, leaves it present with a total of 10.
  for (int i = 2; i <= 10; ++i)
    EXPECT_EQ(At(50 * i, Lines(i % 2 == 0 ? MS_DSR_ON | MS_RLSD_ON : MS_RLSD_ON, static_cast<DWORD>(i))), "") << i;
  ASSERT_TRUE(speech.Due());
  // The second runs from the announcement at 0 ms, not from the last change at 500 ms; otherwise a
  // line that never settles would never be said again.
  EXPECT_EQ(*speech.Due(), start + milliseconds(1000));
  EXPECT_EQ(speech.Flush(start + milliseconds(999)), "");
  // 10 changes in total less the 1 already announced gives 9; the state said is the latest one.
  EXPECT_EQ(speech.Flush(start + milliseconds(1000)),
            "DSR présent : l'équipement se dit prêt (9 changements depuis l'annonce précédente).");
  EXPECT_FALSE(speech.Due());
  // Quiet since: the next change is said at once.
  EXPECT_EQ(At(2500, Lines(MS_RLSD_ON, 11)), "DSR absent : l'équipement ne se dit plus prêt.");
}

// A change that came and went between two readings still counts.
TEST_F(Speech, ChangesCountedBetweenTwoReadingsAreSaid) {
  // DSR reads present as it did at the start, so only the total, gone from 0 to 2, shows that
  // anything happened.
  EXPECT_EQ(At(0, Lines(MS_DSR_ON | MS_RLSD_ON, 2)),
            "DSR présent : l'équipement se dit prêt (2 changements depuis l'annonce précédente).");
}

// Where the driver counts nothing, each flip seen is one change.
TEST_F(Speech, WithoutCountsEachFlipSeenIsOne) {
  ModemLines off = Lines(MS_RLSD_ON), on = Lines(MS_DSR_ON | MS_RLSD_ON);
  off.changes.counted = on.changes.counted = false;
  // Replaces the counted starting point of SetUp with an uncounted one.
  speech.Start(on);
  EXPECT_EQ(At(0, off), "DSR absent : l'équipement ne se dit plus prêt.");
  EXPECT_EQ(At(100, on), "");
  EXPECT_EQ(At(200, off), "");
  // The flips at 100 and 200 ms make 2. DSR is back to the state last announced, and is still said
  // because it changed in between.
  EXPECT_EQ(speech.Flush(start + milliseconds(1000)),
            "DSR absent : l'équipement ne se dit plus prêt (2 changements depuis l'annonce précédente).");
}

TEST(ModemLineWords, EachLineSaysBothOfItsStates) {
  for (const win32::ModemLine& line : win32::kModemLines) {
    EXPECT_EQ(LineChangeWords(line, true, 1), std::string(line.name) + " présent : " + line.present + ".");
    EXPECT_EQ(LineChangeWords(line, false, 1), std::string(line.name) + " absent : " + line.absent + ".");
  }
  // The loop takes its expected words from the table itself, so this literal sentence is what ties
  // one entry to its real text.
  EXPECT_EQ(LineChangeWords(Line("DCD"), false, 1), "DCD absent : la liaison avec l'équipement distant est coupée.");
}

}  // namespace
