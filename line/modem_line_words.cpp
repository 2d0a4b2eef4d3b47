/*
 * Words the state of the modem input lines in French by walking kModemLines, and decides when a
 * change is spoken. Start sets the baseline; Changed compares each reading with the last, marks
 * the lines that moved as held and lets Say release those not said within kQuiet. For the rest,
 * Due gives the time at which the caller should call Flush.
 */
#include "line/modem_line_words.h"

#include <iterator>
#include <vector>

namespace {

std::string State(const win32::ModemLine& line, bool present) {
  return std::string(line.name) + (present ? " présent" : " absent");
}

// French keeps the singular for 0 as for 1.
std::string Changes(unsigned count) { return std::to_string(count) + (count > 1 ? " changements" : " changement"); }

}  // namespace

std::string LinesSentence(const ModemLines& lines) {
  if (!lines.known) {
    if (lines.error == ERROR_INVALID_FUNCTION) return "Ce port ne donne pas l'état de ses lignes.";
    return "L'état des lignes n'a pas pu être lu.";
  }
  std::string sentence = "Lignes : ";
  const char* between = "";
  for (const win32::ModemLine& line : win32::kModemLines) {
    sentence += between + State(line, lines.Present(line));
    between = ", ";
  }
  return sentence + ".";
}

std::string LinesHint(const ModemLines& lines) {
  if (!lines.known) return LinesSentence(lines);
  std::string hint = "Lignes d'entrée du port :";
  for (const win32::ModemLine& line : win32::kModemLines) {
    const bool present = lines.Present(line);
    hint += "\n" + State(line, present) + " : " + (present ? line.present : line.absent);
    if (lines.changes.counted) hint += " (" + Changes(lines.changes.*line.changes) + " depuis « OK »)";
  }
  return hint;
}

std::string LineChangeWords(const win32::ModemLine& line, bool present, unsigned changes) {
  std::string words = State(line, present) + " : " + (present ? line.present : line.absent);
  if (changes > 1) words += " (" + Changes(changes) + " depuis l'annonce précédente)";
  return words + ".";
}

std::string SilenceExplained(const ModemLines& lines) {
  if (!lines.known) return {};
  std::vector<const char*> absent;
  for (const win32::ModemLine& line : win32::kModemLines) {
    if (!line.shows_a_far_end) continue;
    // One such line present is enough to suggest a far end, so the silence gets no explanation.
    if (lines.Present(line)) return {};
    absent.push_back(line.name);
  }
  std::string names;
  // Three names A, B and C join as "A, B et C".
  for (size_t i = 0; i < absent.size(); ++i)
    names += (i == 0 ? "" : i + 1 == absent.size() ? " et " : ", ") + std::string(absent[i]);
  return names + " sont absents : rien ne semble branché au port, ou le câble ne porte pas les lignes de contrôle.";
}

// Clears the said marks too, so the first change after it is spoken at once. Counts already
// reached become the baseline and are not announced again.
void LineChangeSpeech::Start(const ModemLines& lines) {
  *this = LineChangeSpeech();
  last_ = lines;
  if (lines.changes.counted)
    for (size_t i = 0; i < std::size(win32::kModemLines); ++i)
      told_[i].changes_said = lines.changes.*win32::kModemLines[i].changes;
}

std::string LineChangeSpeech::Changed(const ModemLines& now, Clock::time_point at) {
  if (!now.known || !last_.known) {
    last_ = now;
    return {};
  }
  for (size_t i = 0; i < std::size(win32::kModemLines); ++i) {
    const win32::ModemLine& line = win32::kModemLines[i];
    // Counts compare only when both readings carry them; otherwise the states decide.
    const bool counted = now.changes.counted && last_.changes.counted;
    const bool flipped = now.Present(line) != last_.Present(line);
    // A driver that counts tells the changes that came and went between two
    // readings; without counts, a flip is one.
    if (!counted && flipped) ++own_counts_[i];
    // A count going from 4 to 6 is a change even though the line reads the same.
    if (counted ? now.changes.*line.changes != last_.changes.*line.changes : flipped)
      told_[i].held = line.told_when_it_changes;
  }
  // Must precede Say, which takes the states and counts from last_.
  last_ = now;
  return Say(at, false);
}

std::optional<LineChangeSpeech::Clock::time_point> LineChangeSpeech::Due() const {
  std::optional<Clock::time_point> due;
  // A line never said has no quiet period to wait out: Changed speaks it at once.
  for (const Told& told : told_)
    if (told.held && told.said && (!due || told.said_at + kQuiet < *due)) due = told.said_at + kQuiet;
  return due;
}

std::string LineChangeSpeech::Flush(Clock::time_point at) { return Say(at, true); }

// A line said at 0 ms that changes at 300 and 600 ms stays held; at 1000 ms it is spoken once,
// with 2 changes.
std::string LineChangeSpeech::Say(Clock::time_point at, bool due_only) {
  std::string words;
  for (size_t i = 0; i < std::size(win32::kModemLines); ++i) {
    Told& told = told_[i];
    if (!told.held || (told.said && at < told.said_at + kQuiet)) continue;
    if (due_only && !told.said) continue;
    const win32::ModemLine& line = win32::kModemLines[i];
    const unsigned count = last_.changes.counted ? last_.changes.*line.changes : own_counts_[i];
    if (!words.empty()) words += " ";
    // The state spoken is the latest one, not the one that caused the hold.
    words += LineChangeWords(line, last_.Present(line), count - told.changes_said);
    told.said = true;
    told.said_at = at;
    told.changes_said = count;
    told.held = false;
  }
  return words;
}
