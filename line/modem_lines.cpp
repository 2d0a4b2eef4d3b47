#include "line/modem_lines.h"

#include <utility>

bool operator==(const ModemLines& a, const ModemLines& b) {
  if (a.known != b.known || a.error != b.error || a.status != b.status || a.changes.counted != b.changes.counted)
    return false;
  for (const win32::ModemLine& line : win32::kModemLines)
    if (a.changes.*line.changes != b.changes.*line.changes) return false;
  return true;
}

ModemLines ReadModemLines(HANDLE port, const win32::ModemLineCounts& base) {
  ModemLines lines;
  win32::ModemLineCounts counts;
  lines.known = GetCommModemStatus(port, &lines.status, &counts) != FALSE;
  if (!lines.known) {
    lines.error = GetLastError();
    return lines;
  }
  lines.changes.counted = counts.counted;
  if (counts.counted)
    for (const win32::ModemLine& line : win32::kModemLines)
      lines.changes.*line.changes = base.*line.changes + counts.*line.changes;
  return lines;
}

LineWatch::LineWatch(HANDLE port, const ModemLines& first, const win32::ModemLineCounts& base,
                     std::function<void(const ModemLines&)> changed)
    : port_(port), base_(base), changed_(std::move(changed)) {
  // Changes count from here, before the thread runs: none is lost between.
  SetCommMask(port_, win32::kModemLineEvents);
  thread_ = std::thread([this, first] { Follow(first); });
}

LineWatch::~LineWatch() { thread_.join(); }

namespace {
// The port was closed under the wait: nothing more is to be said of it.
bool Closed(DWORD error) { return error == ERROR_OPERATION_ABORTED || error == ERROR_INVALID_HANDLE; }
}  // namespace

void LineWatch::Follow(ModemLines last) {
  for (;;) {
    // A reception sets its own mask, which ends a wait or comes before the
    // next: ours goes back beside it, and what changed meanwhile shows in
    // the reading below. Failing here, the port was closed.
    DWORD mask = 0;
    if (!GetCommMask(port_, &mask)) return;
    if ((mask & win32::kModemLineEvents) != win32::kModemLineEvents &&
        !SetCommMask(port_, mask | win32::kModemLineEvents))
      return;
    const ModemLines now = ReadModemLines(port_, base_);
    if (!now.known && Closed(now.error)) return;
    if (now != last) {
      last = now;
      changed_(now);
    }
    if (!now.known) return;

    DWORD events = 0;
    if (WaitCommEvent(port_, &events, nullptr)) continue;
    const DWORD error = GetLastError();
    // A mask without the lines came between: put them back.
    if (error == ERROR_INVALID_PARAMETER) continue;
    if (Closed(error)) return;
    // The device went away or stopped answering: its lines are unknown.
    ModemLines lost;
    lost.error = error;
    changed_(lost);
    return;
  }
}
