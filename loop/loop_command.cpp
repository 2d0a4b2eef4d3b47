/*
 * Runs a port through the whole test and turns what comes back into a table, a verdict and an exit
 * status. RunLoop holds the port, sends one byte round the loop, hands the combinations one by one
 * to TryCombination, then has the wires and the break checked under the first settings. Every
 * check ends as a ReportRow, and one failed row fails the run. Interruptions are looked at between
 * the steps, and the port is put back on every return because HeldPort does it in its destructor.
 */
#include "loop/loop_command.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "about/program_about.h"
#include "line/line_block.h"
#include "line/line_settings.h"
#include "loop/interruption.h"
#include "loop/line_rate.h"
#include "loop/pattern.h"
#include "loop/report.h"
#include "loop/round_trip.h"
#include "loop/wiring.h"
#include "port_map/device_words.h"
#include "port_map/port_words.h"
#include "port_map/ports_found.h"
#include "shown_text/outside_text.h"

namespace {

// How long each combination keeps the line busy: enough for the rate to
// within a fraction of the tolerance, few enough for the default run to
// stay under a minute.
constexpr double kSecondsPerCombination = 1.5;
// A floor for the pattern's length. The slowest format the command line takes, 1200 8E2, has 12
// bits per character, hence 100 per second and 150 bytes, so those settings stay above it.
constexpr std::size_t kFewestBytes = 64;
// How long the first byte may take to come back.
constexpr DWORD kFirstByteMs = 1000;

const char kAgain[] = "relancez testrs232-loop";

// The device the port was opened on.
std::string OpenedDevice(HANDLE port) {
  // A returned length of at least the buffer's size means the path did not fit. Both failures give
  // an empty string, which then counts as no pseudo-terminal and is left out of the heading.
  char device[4096];
  const DWORD length = GetFinalPathNameByHandleA(port, device, sizeof device, 0);
  return length == 0 || length >= sizeof device ? std::string() : std::string(device);
}

// A device path shorter than the prefix just compares unequal, the empty one included.
bool IsPseudoTerminal(const std::string& device) { return device.compare(0, 9, "/dev/pts/") == 0; }

// "FT232R USB UART (FTDI, 0403:6001, n° de série A1), pilote ftdi_sio,
// alias /dev/serial/by-id/…, faible latence : oui".
std::string AdapterText(HANDLE port, const std::string& device) {
  const std::vector<DevicePresent> present = SerialDevicesPresent();
  std::string what = WhatIsThere(device, present);
  for (const DevicePresent& found : present) {
    // The list holds every serial device present; only the entry with the opened device's own path
    // may add its driver and alias.
    if (found.info.device != device) continue;
    if (found.info.bus == "usb" && !found.info.driver.empty()) what += ", pilote " + OutsideText(found.info.driver);
    if (!found.info.by_id.empty()) what += ", alias " + OutsideText(found.info.by_id);
  }
  BOOL low_latency = FALSE;
  // When the port cannot tell, nothing is said of low latency, rather than "non".
  if (win32::GetLowLatency(port, &low_latency)) what += low_latency ? ", faible latence : oui" : ", faible latence : non";
  return what;
}

std::string ErrorsText(const win32::LineErrorCounts& counts) {
  // Not counted is kept apart from "aucune": the absence of figures does not prove a line without
  // errors.
  if (!counts.counted) return "non comptées";
  std::vector<std::string> found;
  if (counts.frame != 0) found.push_back(std::to_string(counts.frame) + " de trame");
  if (counts.parity != 0) found.push_back(std::to_string(counts.parity) + " de parité");
  if (counts.overrun != 0) found.push_back(Counted(counts.overrun, "débordement", "débordements"));
  if (counts.rx_over != 0) found.push_back(std::to_string(counts.rx_over) + " de tampon plein");
  if (counts.breaks != 0) found.push_back(Counted(counts.breaks, "break", "breaks"));
  return found.empty() ? "aucune" : Joined(found);
}

// Looks at the same five counters as ErrorsText. A counter added to one belongs in the other too,
// or a row could fail without showing why.
bool AnyErrors(const win32::LineErrorCounts& c) {
  return c.frame != 0 || c.parity != 0 || c.overrun != 0 || c.rx_over != 0 || c.breaks != 0;
}

std::string GapsText(const Comparison& c) {
  if (c.Clean()) return "aucun";
  std::vector<std::string> gaps;
  if (c.lost != 0) gaps.push_back(Counted(c.lost, "perdu", "perdus"));
  if (c.changed != 0) gaps.push_back(Counted(c.changed, "changé", "changés"));
  if (c.doubled != 0) gaps.push_back(Counted(c.doubled, "doublé", "doublés"));
  if (c.extra != 0) gaps.push_back(std::to_string(c.extra) + " en trop");
  if (c.swapped != 0) gaps.push_back(Counted(c.swapped, "paire inversée", "paires inversées"));
  return Joined(gaps);
}

// What the settings became on the device, where they are not what was asked.
std::string KeptText(const DCB& now, const Combination& asked) {
  // The values follow the field order of Combination: speed, data bits, parity, stop bits. An
  // empty result means the settings were kept.
  Combination kept{now.BaudRate, now.ByteSize, now.Parity, now.StopBits};
  return kept.Name() == asked.Name() ? std::string() : kept.Name();
}

// Between the steps of a run: the progress line, and the interruption.
class Progress {
 public:
  // The stream is held by reference and must outlive this object, whose destructor may still write
  // to it.
  Progress(bool on, std::ostream& err, std::size_t total) : on_(on), err_(err), total_(total) {}
  ~Progress() { Clear(); }
  // index counts from 0 and is shown from 1. done runs from 0 to 1; a negative value leaves the
  // percentage out, for steps that have none.
  void Show(std::size_t index, const std::string& what, double done) {
    if (!on_) return;
    // Back to the start of the line, then erase to its end: a shorter text would otherwise leave
    // the tail of the longer one before it.
    err_ << "\r\033[K" << "Essai " << index + 1 << "/" << total_ << " : " << what;
    if (done >= 0) err_ << " … " << static_cast<int>(done * 100) << " %";
    err_.flush();
    shown_ = true;
  }
  void Clear() {
    // Nothing is erased unless something was shown, so a run without progress writes no escape
    // sequences.
    if (on_ && shown_) err_ << "\r\033[K" << std::flush;
    shown_ = false;
  }

 private:
  bool on_;
  std::ostream& err_;
  std::size_t total_;
  bool shown_ = false;
};

// The port opened as the window opens it, and put back as it was found
// however the run ends.
class HeldPort {
 public:
  // handle_ is declared before error_ and so is initialised first: the error is read right after
  // the open. Swapping the two fields would read it too early. It means something only when Held()
  // is false.
  explicit HeldPort(const std::string& name) : handle_(OpenLine(name.c_str())), error_(GetLastError()) {}
  ~HeldPort() {
    if (!Held()) return;
    // The state goes back through the handle, so this must come before the close.
    win32::PutBackFoundState(handle_);
    CloseHandle(handle_);
  }
  // A copy would put the port back and close the same handle a second time.
  HeldPort(const HeldPort&) = delete;
  HeldPort& operator=(const HeldPort&) = delete;
  bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Handle() const { return handle_; }
  DWORD Error() const { return error_; }

 private:
  HANDLE handle_;
  DWORD error_;
};

// The block the window's "OK" applies for combination, without flow control.
bool Apply(HANDLE port, const std::string& name, const Combination& c, DCB& dcb) {
  FillLineBlock(dcb, name.c_str(), c.baud, c.parity, c.data, c.stop);
  // Written after the block is filled, so that the flow control entry has the last word on the
  // fields it sets.
  FlowControlAt(0)->write(dcb);
  // On failure the callers read GetLastError at once, so nothing should be added after this call.
  return SetCommState(port, &dcb) != FALSE;
}

std::string NoLoopText() {
  return "Rien n'est revenu : aucune boucle ne ramène ce que le port envoie.\n"
         "Branchez une prise de bouclage sur son connecteur DB9 (femelle, côté câble), ainsi câblée :\n"
         "    broche 2 (RX) reliée à la broche 3 (TX) ;\n"
         "    broche 7 (RTS) reliée à la broche 8 (CTS) ;\n"
         "    broches 4 (DTR), 6 (DSR) et 1 (DCD) reliées ensemble ;\n"
         "    la broche 5 (masse) et la broche 9 (RI) restent libres.\n"
         "Un UART de la carte mère (ttyS) peut aussi se boucler lui-même : testrs232-loop --internal PORT.";
}

// What one combination leaves to RunLoop: its table row, and the two facts about the rate that are
// gathered over the whole run.
struct CombinationResult {
  ReportRow row;
  std::string rate_not_made;  // why the rate could not be judged, when it came back unjudged
  bool paced = false;  // the rate was a line's, right or wrong
};

// Goes from settings to bytes to rate, and returns early as soon as a later step would have no
// meaning: settings refused, settings not kept, interruption, port error. Past those points the
// faults add up instead, so that one row can name several.
CombinationResult TryCombination(HANDLE port, const std::string& name, bool pseudo_terminal,
                                 const Combination& combination, const std::function<void(double)>& progress) {
  CombinationResult result;
  ReportRow& row = result.row;
  row.check = combination.Name();
  DCB dcb{};
  if (!Apply(port, name, combination, dcb)) {
    // Taken before any other call can replace it.
    const DWORD error = GetLastError();
    row.state = ReportRow::kFailed;
    row.result = "le périphérique refuse ces réglages" + SystemReasonText(error);
    return result;
  }
  DCB now{};
  // An accepted SetCommState is not taken as proof: the settings are read back and compared. If
  // they cannot be read, the trial goes on and the bytes decide.
  if (GetCommState(port, &now)) {
    const std::string kept = KeptText(now, combination);
    // Tested before the general case: what a pseudo-terminal cannot do is a trial not made, while
    // the same result on another device is a failure.
    if (!kept.empty() && pseudo_terminal) {
      row.state = ReportRow::kNotMade;
      row.result = "non essayé : un pseudo-terminal ne prend ni 7 bits ni parité (il garde " + kept + ")";
      return result;
    }
    if (!kept.empty()) {
      row.state = ReportRow::kFailed;
      row.result = "le pilote a gardé " + kept + " au lieu de " + combination.Name();
      return result;
    }
  }
  // At 9600 8N1, 960 × 1.5 gives 1440 bytes; at 1200 8N1, 180.
  const std::size_t count = std::max(
      kFewestBytes, static_cast<std::size_t>(combination.CharactersPerSecond() * kSecondsPerCombination));
  // The seed comes from the settings alone, so a combination sends the same bytes on every run.
  // 9600 8N1 gives 9600 × 131 + 10 = 1257610.
  const std::string pattern = Pattern(count, combination.data, combination.baud * 131u + combination.BitsPerCharacter());
  DWORD ignored = 0;
  // Drops the errors that came before, so that the counts read after the round trip are not blamed
  // on this combination for older faults.
  ClearCommError(port, &ignored, nullptr);
  const RoundTrip trip = RunRoundTrip(port, pattern, combination.CharactersPerSecond(), progress);
  win32::LineErrorCounts counts;
  ClearCommError(port, &ignored, nullptr, &counts);
  // The row is unfinished here; RunLoop keeps no row once an interruption has come.
  if (trip.interrupted) return result;
  if (trip.error != ERROR_SUCCESS) {
    row.state = ReportRow::kFailed;
    row.result = "le port a cessé de répondre" + SystemReasonText(trip.error);
    return result;
  }

  const Comparison comparison = Compare(pattern, trip.received);
  row.back = std::to_string(trip.received.size()) + "/" + std::to_string(pattern.size());
  row.gaps = GapsText(comparison);
  row.errors = ErrorsText(counts);
  // Gathers every fault found from here on; an empty list is what makes the row "OK".
  std::vector<std::string> wrong;
  // Kept apart from the differences: with nothing received there is no first difference worth
  // showing.
  if (trip.received.empty()) {
    wrong.push_back("rien n'est revenu");
  } else if (!comparison.Clean()) {
    wrong.push_back("des octets ne sont pas revenus tels qu'envoyés");
    row.details.push_back("premier écart à l'octet " + std::to_string(comparison.first_sent) + " : envoyé " +
                          BytesAround(pattern, comparison.first_sent) + ", revenu " +
                          BytesAround(trip.received, comparison.first_received));
  }
  // Line errors fail the row even when each byte came back as sent.
  if (AnyErrors(counts)) wrong.push_back("erreurs de ligne");

  // Judged even when the bytes differ, because a wrong speed or format may be what explains the
  // difference.
  const RateJudgement rate = JudgeRate(trip.characters_per_second, combination);
  const std::string expected = Decimal(combination.CharactersPerSecond());
  switch (rate.kind) {
    case RateJudgement::kHeld:
      row.rate = Decimal(trip.characters_per_second) + " pour " + expected;
      result.paced = true;
      break;
    case RateJudgement::kWrong:
      // A wrong rate still counts as paced: it was a line's, only not the one asked.
      result.paced = true;
      row.rate = Decimal(trip.characters_per_second) + " pour " + expected;
      wrong.push_back(rate.what);
      break;
    case RateJudgement::kNotMeasurable:
      row.rate = "non mesurable";
      // A rate that cannot be judged does not fail the row. When nothing came back, the fault
      // listed above already says so and no note is added.
      if (!trip.received.empty()) result.rate_not_made = rate.what;
      break;
  }
  if (wrong.empty()) {
    row.result = "OK";
  } else {
    row.state = ReportRow::kFailed;
    row.result = Joined(wrong, " ; ");
  }
  return result;
}

}  // namespace

// Returns kCouldNotTest when the port cannot be opened or set up, when it has no internal loop, or
// on an interruption; kPortFailed when nothing comes back or a row failed; kAllHeld otherwise. The
// refusals go to err, the findings to out.
int RunLoop(const LoopRun& run, std::ostream& out, std::ostream& err) {
  HeldPort held(run.port);
  if (!held.Held()) {
    err << "testrs232-loop : " << OpenFailureText(run.port.c_str(), held.Error(), kAgain) << "\n";
    return kCouldNotTest;
  }
  const HANDLE port = held.Handle();
  const std::string device = OpenedDevice(port);
  const bool pseudo_terminal = IsPseudoTerminal(device);
  out << "Port : " << OutsideText(run.port);
  // The resolved path is shown only when it differs from the name given, as with COM1 or a by-id
  // link.
  if (!device.empty() && device != run.port) out << " (" << OutsideText(device) << ")";
  out << ", " << AdapterText(port, device) << "\n";

  if (run.internal) {
    // Must be on before the first byte is sent, which would otherwise go out on the connector.
    if (!win32::SetInternalLoopback(port, TRUE)) {
      err << "testrs232-loop : " << OutsideText(run.port)
          << " n'offre pas de boucle interne : seuls les UART de la famille 8250/16550 (ttyS) et quelques autres "
             "UART en ont une ; un adaptateur USB ou un pseudo-terminal n'en a pas. Essayez-le avec une prise de "
             "bouclage, sans --internal."
          << SystemReasonText(GetLastError()) << "\n";
      return kCouldNotTest;
    }
    out << "Boucle : la boucle interne de l'UART (rien ne sort sur le connecteur)\n";
  } else {
    out << "Boucle : une prise de bouclage sur le connecteur\n";
  }

  // A byte round the loop first, under the first settings.
  DCB dcb{};
  // Needs at least one combination: front() on an empty list is undefined. main fills the list in
  // every case.
  const Combination& first = run.combinations.front();
  if (!Apply(port, run.port, first, dcb)) {
    err << "testrs232-loop : " << SetupFailureText(run.port.c_str(), GetLastError()) << "\n";
    return kCouldNotTest;
  }
  // One byte tells within a second whether there is a loop at all, before the full patterns are
  // tried. 0x55 fits in 7 data bits, so it suits any first format.
  if (!AByteComesBack(port, 0x55, kFirstByteMs)) {
    // An interrupted wait must not be reported as a missing loop, so this comes before any
    // verdict.
    if (Interrupted()) return kCouldNotTest;
    if (run.internal)
      out << "Rien n'est revenu par la boucle interne : l'UART ne renvoie pas ce qu'il émet (ou son pilote ignore "
             "la boucle interne).\n";
    else
      out << NoLoopText() << "\n";
    out << "Verdict : ÉCHEC, rien ne revient.\n";
    return kPortFailed;
  }

  std::vector<ReportRow> rows;
  std::vector<std::string> not_made, rate_notes, rate_unjudged;
  bool paced = false;
  // The two extra steps are the wires and the break: the default nine combinations make eleven.
  Progress progress(run.progress, err, run.combinations.size() + 2);
  for (std::size_t i = 0; i < run.combinations.size() && !Interrupted(); ++i) {
    const Combination& combination = run.combinations[i];
    progress.Show(i, combination.Name(), 0);
    CombinationResult result = TryCombination(port, run.port, pseudo_terminal, combination,
                                              [&](double done) { progress.Show(i, combination.Name(), done); });
    if (!result.rate_not_made.empty()) {
      // Combinations often share the same reason: it is printed once, while their names are
      // collected separately for the verdict.
      if (std::find(rate_notes.begin(), rate_notes.end(), result.rate_not_made) == rate_notes.end())
        rate_notes.push_back(result.rate_not_made);
      rate_unjudged.push_back(combination.Name());
    }
    // Stays true once any combination ran at a line's pace; the break check is given it.
    paced = paced || result.paced;
    // An interruption during the trial leaves a partial row, which is dropped here.
    if (!Interrupted()) rows.push_back(std::move(result.row));
  }
  if (!Interrupted()) {
    progress.Show(run.combinations.size(), "fils", -1);
    // The wires and the break under the first settings again.
    Apply(port, run.port, first, dcb);
    rows.push_back(CheckWires(port, run.internal));
    progress.Show(run.combinations.size() + 1, "break", -1);
    rows.push_back(CheckBreak(port, first.CharactersPerSecond(), paced));
  }
  // The progress line must go before the table is printed, as out and err may be the same
  // terminal.
  progress.Clear();
  if (Interrupted()) return kCouldNotTest;

  out << "\n";
  PrintTable(rows, out);
  for (const std::string& note : rate_notes) out << "Débit non mesurable : " << note << ".\n";
  // When no combination could be judged, the rate as a whole is named; otherwise only those
  // concerned are listed.
  if (rate_unjudged.size() == run.combinations.size()) not_made.push_back("le débit");
  else if (!rate_unjudged.empty()) not_made.push_back("le débit de " + Joined(rate_unjudged));
  out << "\n" << Verdict(rows, not_made) << "\n";
  // Only kFailed counts: a row marked as not made leaves the exit status at kAllHeld.
  const bool failed =
      std::any_of(rows.begin(), rows.end(), [](const ReportRow& row) { return row.state == ReportRow::kFailed; });
  return failed ? kPortFailed : kAllHeld;
}

// The options, pins and exit statuses are written out by hand. A change in main, ParseCombination,
// NoLoopText or the status constants has to be carried over here.
void ShowHelp(std::ostream& out) {
  out << "Usage : testrs232-loop [--internal] [--quick | --only VITESSE:FORMAT] PORT\n"
         "        testrs232-loop --help | --version\n"
         "\n"
         "Éprouve un port série et son câble : un motif d'octets fait le tour d'une boucle et revient\n"
         "comparé octet par octet, pour les vitesses et les formats de la fenêtre TestRS232 ; le débit\n"
         "qui revient montre si le port applique vraiment ses réglages ; les fils DTR, RTS, DSR, DCD,\n"
         "CTS et RI, et le break, sont vérifiés là où le port les a.\n"
         "\n"
         "PORT est un port de la fenêtre (COM1, COM2, …, tels que testrs232-ports les montre) ou un\n"
         "périphérique (/dev/ttyUSB0, /dev/serial/by-id/… ; ttyUSB0 est pris dans /dev).\n"
         "\n"
         "  --internal        la boucle interne de l'UART (ttyS de la famille 8250/16550), sans prise\n"
         "  --quick           9600 bauds, 8 bits, sans parité, 1 bit de stop seulement\n"
         "  --only V:F        une seule combinaison, par exemple 2400:7E2 (parité N, E ou P paire,\n"
         "                    O ou I impaire)\n"
         "\n"
         "Sans --internal, une prise de bouclage DB9 relie les broches 2 et 3 (RX, TX), 7 et 8\n"
         "(RTS, CTS), et 4, 6 et 1 ensemble (DTR, DSR, DCD).\n"
         "Le port est tenu pour ce programme seul, comme la fenêtre le tient, et laissé comme il était\n"
         "(réglages, lignes, faible latence) ; Ctrl+C l'arrête proprement à tout moment.\n"
         "\n"
         "Code de sortie : 0 tout a tenu, 1 le port ou le câble a failli, 2 essai impossible (mauvais\n"
         "usage, port refusé, interruption).\n"
         "\n"
      << kLicenceNotice;
}
