/*
 * Judges a loop's wiring and whether a break comes round it, with one ReportRow for each.
 * CheckWires drives the two outputs through three states, reads the inputs in each, and hands the
 * readings to WiringRow, which works on those values alone and touches no port. CheckBreak holds a
 * break, gives it time to return, and goes by the driver's count. Whatever keeps a check from
 * being completed, an interruption included, gives a kNotMade row and not a failed one.
 */
#include "loop/wiring.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "loop/interruption.h"
#include "loop/round_trip.h"
#include "port_map/device_words.h"
#include "port_map/port_words.h"
#include "win32/modem_lines.h"

namespace {

// What an adapter takes to report its inputs after an output changed: a
// USB adapter sends its status every few milliseconds.
constexpr auto kSettle = std::chrono::milliseconds(50);

// The member pointer selects the output's own field of WireReadings, so that the same loop body
// serves both outputs.
struct Output {
  const char* name;
  DWORD WireReadings::*reading;
  DWORD expected_plug;      // the inputs a plug wires to it
  DWORD expected_internal;  // those the UART's own loop gives it
  DWORD allowed;            // inputs it may drive besides (RI on DTR)
};

// WiringRow finds the other output by comparing addresses with the first entry, so it relies on
// there being exactly two.
const Output kOutputs[] = {
    {"DTR", &WireReadings::dtr, MS_DSR_ON | MS_RLSD_ON, MS_DSR_ON, MS_RING_ON},
    {"RTS", &WireReadings::rts, MS_CTS_ON, MS_CTS_ON, 0},
};

// The DB9 pins of the wire that should join an input to its output.
const char* WireOf(DWORD bit) {
  // RI needs no case: no expected_plug mask holds it, so it is never reported as a missing wire.
  switch (bit) {
    case MS_DSR_ON: return "4–6";
    case MS_RLSD_ON: return "4–1";
    case MS_CTS_ON: return "7–8";
    default: return "";
  }
}

std::vector<std::string> Names(DWORD bits) {
  std::vector<std::string> names;
  for (const win32::ModemLine& line : win32::kModemLines)
    if ((bits & line.status_bit) != 0) names.push_back(line.name);
  return names;
}

std::string AndJoined(const std::vector<std::string>& names) {
  if (names.empty()) return "rien";
  if (names.size() == 1) return names[0];
  std::vector<std::string> first(names.begin(), names.end() - 1);
  return Joined(first) + " et " + names.back();
}

ReportRow NotMade(const char* check, const std::string& why) {
  ReportRow row;
  row.check = check;
  row.state = ReportRow::kNotMade;
  row.result = why;
  return row;
}

// Waits in slices of 5 ms so that an interruption ends it early. False means interrupted, even if
// the time had also run out.
bool Sleep(std::chrono::milliseconds time) {
  const auto end = std::chrono::steady_clock::now() + time;
  while (!Interrupted() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return !Interrupted();
}

}  // namespace

ReportRow WiringRow(const WireReadings& readings, bool internal) {
  ReportRow row;
  row.check = "Fils";
  std::vector<std::string> found, wrong;
  // The UART's own loop puts OUT1 and OUT2 on RI and DCD: theirs, not ours.
  const DWORD judged = internal ? (MS_DSR_ON | MS_CTS_ON) : (MS_DSR_ON | MS_CTS_ON | MS_RLSD_ON | MS_RING_ON);
  // An input follows an output when it is on with that output raised and off with both dropped:
  // dtr = DSR, DCD and CTS with none = CTS leaves DSR and DCD.
  for (const Output& output : kOutputs) {
    const DWORD follows = (readings.*output.reading & ~readings.none) & judged;
    found.push_back(std::string(output.name) + " → " + AndJoined(Names(follows)));
  }
  row.back = Joined(found);
  for (const Output& output : kOutputs) {
    const DWORD follows = (readings.*output.reading & ~readings.none) & judged;
    const DWORD expected = internal ? output.expected_internal : output.expected_plug;
    for (const win32::ModemLine& line : win32::kModemLines) {
      const DWORD bit = line.status_bit;
      if ((judged & bit) == 0) continue;
      const bool should = (expected & bit) != 0;
      const bool does = (follows & bit) != 0;
      if (should && !does) {
        const Output& other = &output == &kOutputs[0] ? kOutputs[1] : kOutputs[0];
        // An input that is on with both outputs dropped is masked out here too, so it cannot pass
        // for crossed and falls to the "toujours actif" case.
        const bool crossed = ((readings.*other.reading & ~readings.none) & bit) != 0;
        if (crossed)
          wrong.push_back(std::string(line.name) + " suit " + other.name + " au lieu de " + output.name +
                          " (fils croisés)");
        else if ((readings.none & bit) != 0)
          wrong.push_back(std::string(line.name) + " est toujours actif");
        else if (internal)
          wrong.push_back(std::string(line.name) + " ne suit pas " + output.name);
        else
          wrong.push_back(std::string(line.name) + " ne suit pas " + output.name + " (fil " + WireOf(bit) +
                          " manquant ?)");
      } else if (!should && does && (output.allowed & bit) == 0) {
        // Said once, at the output it should follow, when that is the other.
        const Output& other = &output == &kOutputs[0] ? kOutputs[1] : kOutputs[0];
        // With DTR wired to CTS and RTS to DSR, CTS is passed over in DTR's turn because RTS
        // expects it; RTS's turn then reports it as crossed.
        const DWORD other_expected = internal ? other.expected_internal : other.expected_plug;
        if ((other_expected & bit) == 0)
          wrong.push_back(std::string(line.name) + " suit " + output.name + ", qui ne devrait le mener");
      }
    }
  }
  if (wrong.empty()) {
    row.result = "OK";
  } else {
    row.state = ReportRow::kFailed;
    row.result = Joined(wrong, " ; ");
  }
  return row;
}

// The value of the first status read is not used: it only finds out whether the port has modem
// lines, before any output is moved.
ReportRow CheckWires(HANDLE port, bool internal) {
  DWORD status = 0;
  if (!GetCommModemStatus(port, &status))
    return NotMade("Fils", "non vérifiés : ce port n'a pas de lignes de modem" + SystemReasonText(GetLastError()));
  WireReadings readings;
  struct Step {
    DWORD first, second;
    DWORD WireReadings::*reading;
  } steps[] = {{CLRDTR, CLRRTS, &WireReadings::none},
               {SETDTR, CLRRTS, &WireReadings::dtr},
               {CLRDTR, SETRTS, &WireReadings::rts}};
  // Each step sets both outputs, so the state read does not depend on how the port was left. The
  // wait has to stand between the change and the read, or an adapter may still report the inputs
  // of the step before.
  for (const Step& step : steps) {
    if (!EscapeCommFunction(port, step.first) || !EscapeCommFunction(port, step.second))
      return NotMade("Fils", "non vérifiés : le port ne mène pas ses sorties" + SystemReasonText(GetLastError()));
    if (!Sleep(kSettle)) return NotMade("Fils", "interrompu");
    if (!GetCommModemStatus(port, &(readings.*step.reading)))
      return NotMade("Fils", "non vérifiés : le port ne lit plus ses entrées" + SystemReasonText(GetLastError()));
  }
  // The last step has already dropped DTR, so only RTS is still raised.
  EscapeCommFunction(port, CLRRTS);
  return WiringRow(readings, internal);
}

// characters_per_second must be above zero, as it divides. The break lasts twenty characters' time
// with a floor of 100 ms: 120 gives 166 ms, 960 would give 20 and so gets 100.
ReportRow CheckBreak(HANDLE port, double characters_per_second, bool paced) {
  DWORD errors = 0;
  win32::LineErrorCounts counts;
  if (!ClearCommError(port, &errors, nullptr, &counts))
    return NotMade("Break", "non vérifié" + SystemReasonText(GetLastError()));
  if (!counts.counted) return NotMade("Break", "non vérifié : le pilote ne compte pas les breaks");
  if (!EscapeCommFunction(port, SETBREAK))
    return NotMade("Break", "non vérifié : le port n'envoie pas de break" + SystemReasonText(GetLastError()));
  // Longer than a character by far, even at 1200 bauds.
  const auto hold = std::chrono::milliseconds(static_cast<long>(std::max(100.0, 20000.0 / characters_per_second)));
  // The result is kept and not acted on at once, so that the break is ended even after an
  // interruption; returning first would leave the line held in break. The second wait gives the
  // break time to come back and be counted.
  const bool whole = Sleep(hold);
  EscapeCommFunction(port, CLRBREAK);
  if (!whole || !Sleep(hold)) return NotMade("Break", "interrompu");
  ClearCommError(port, &errors, nullptr, &counts);
  // A break reads as a NUL byte: not for the next check.
  DropWaiting(port);
  ReportRow row;
  row.check = "Break";
  row.back = counts.breaks == 0 ? "aucun compté" : Counted(counts.breaks, "compté", "comptés");
  // One counted break is enough, whatever the loop's pace; paced only decides whether a count of
  // zero is a failure or a check not made.
  if (counts.breaks >= 1) {
    row.result = "OK";
  } else if (!paced) {
    row.state = ReportRow::kNotMade;
    row.result = "non vérifié : aucun break n'est revenu, mais cette boucle ne se comporte pas comme une ligne "
                 "(les octets y reviennent sans délai)";
  } else {
    row.state = ReportRow::kFailed;
    row.result = "le break envoyé n'est pas revenu";
  }
  return row;
}
