// What the operator reads and hears of the modem input lines, in UTF-8,
// from the one table of lines (win32/modem_lines.h); and when a change of
// DSR or DCD is said. No Qt here.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "line/modem_lines.h"

// "Lignes : DSR présent, CTS présent, DCD absent, RI absent." or, for a
// port that does not give them, "Ce port ne donne pas l'état de ses lignes."
std::string LinesSentence(const ModemLines& lines);

// The lines' tooltip: each line, what its state means, and its changes
// since "OK"; or why they are not known.
std::string LinesHint(const ModemLines& lines);

// "DSR absent : l'équipement ne se dit plus prêt."; with more than one
// change since it was last said, their count too.
std::string LineChangeWords(const win32::ModemLine& line, bool present, unsigned changes);

// Why a read heard nothing, when the lines say it: DSR, DCD and CTS all
// absent on a port that gives them. Empty otherwise.
std::string SilenceExplained(const ModemLines& lines);

// When a change of a line that is told (DSR, DCD) is said: at once, and for
// a line that keeps changing at most once in kQuiet, with the count of its
// changes since it was last said.
class LineChangeSpeech {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kQuiet{1000};

  // After "OK": what the port's lines are, as its result said them.
  void Start(const ModemLines& lines);
  // A new reading: the words to say now, empty for none.
  std::string Changed(const ModemLines& now, Clock::time_point at);
  // When the changes held back are due; none when nothing is held.
  std::optional<Clock::time_point> Due() const;
  // The words of the changes held back and due at `at`; empty for none.
  std::string Flush(Clock::time_point at);

 private:
  struct Told {
    bool said = false;  // said since "OK"
    Clock::time_point said_at{};
    unsigned changes_said = 0;  // the line's count when it was last said
    bool held = false;          // a change waits for its turn
  };
  std::string Say(Clock::time_point at, bool due_only);

  ModemLines last_;
  unsigned own_counts_[std::size(win32::kModemLines)] = {};  // where the driver counts none
  Told told_[std::size(win32::kModemLines)];
};
