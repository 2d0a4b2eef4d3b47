// The modem input lines of the port held, as the line session reads them:
// after "OK", at each change while the port is open, and around each
// exchange. No Qt here.
#pragma once

#include <functional>
#include <thread>

#include "win32/modem_lines.h"
#include "win32/win32.h"

// The lines as last read.
struct ModemLines {
  bool known = false;              // the port gives the state of its lines
  DWORD error = ERROR_SUCCESS;     // why not, when not known
  DWORD status = 0;                // MS_*_ON
  win32::ModemLineCounts changes;  // each line's changes since "OK"
  bool Present(const win32::ModemLine& line) const { return (status & line.status_bit) != 0; }
};

bool operator==(const ModemLines& a, const ModemLines& b);
inline bool operator!=(const ModemLines& a, const ModemLines& b) { return !(a == b); }

// The lines of port now, their counts added to base (what earlier handles
// of the same "OK" counted, before a replug).
ModemLines ReadModemLines(HANDLE port, const win32::ModemLineCounts& base = {});

// Who is told of a change while the port is open. Called on the line
// session's own thread: hand the reading on and return; never wait there
// for the thread that closes the port.
class LinesListener {
 public:
  virtual void LinesChanged(const ModemLines& now) = 0;

 protected:
  ~LinesListener() = default;
};

// The thread that follows the lines of one open port: it waits in the
// driver for a change (WaitCommEvent, on a mask that selects every line,
// put back when a reception sets its own) and gives each new reading to
// changed. It ends with the port: the port's CloseHandle ends its wait, and
// it tells nothing of a port that was closed. Destroy it only after that
// CloseHandle, which it then joins.
class LineWatch {
 public:
  LineWatch(HANDLE port, const ModemLines& first, const win32::ModemLineCounts& base,
            std::function<void(const ModemLines&)> changed);
  ~LineWatch();
  LineWatch(const LineWatch&) = delete;
  LineWatch& operator=(const LineWatch&) = delete;

 private:
  void Follow(ModemLines last);

  HANDLE port_;
  win32::ModemLineCounts base_;
  std::function<void(const ModemLines&)> changed_;
  std::thread thread_;
};
