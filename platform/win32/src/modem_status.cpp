// GetCommModemStatus: the modem input lines now, and how often each has
// changed since the open.
#include <linux/serial.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "last_error.h"
#include "serial_port.h"
#include "win32/modem_lines.h"

// Both outputs are cleared before anything can fail, so a failed call leaves no stale lines or
// counts. PortInUse keeps the port from being freed by a close on another thread until this
// returns.
BOOL WINAPI GetCommModemStatus(HANDLE hFile, LPDWORD lpModemStat, win32::ModemLineCounts* lpCounts) {
  if (lpModemStat != nullptr) *lpModemStat = 0;
  if (lpCounts != nullptr) *lpCounts = win32::ModemLineCounts{};
  const win32::PortInUse port(hFile);
  if (!port) return FALSE;
  if (lpModemStat == nullptr) return win32::FailWithErrno(EINVAL);
  int lines = 0;
  // The step matters: ENOTTY or EINVAL here becomes ERROR_INVALID_FUNCTION, not
  // ERROR_NOT_SUPPORTED or ERROR_INVALID_PARAMETER.
  if (ioctl(port->fd, TIOCMGET, &lines) != 0) return win32::FailWithErrno(errno, win32::Step::modem_lines);
  for (const win32::ModemLine& line : win32::kModemLines)
    if ((lines & line.kernel_bit) != 0) *lpModemStat |= line.status_bit;
  serial_icounter_struct now{};
  // Counts are optional: without a reading at the open or now, counted stays false and the call
  // still succeeds. A counter at 5 then and 8 now gives 3.
  if (lpCounts != nullptr && port->opened_counted && ioctl(port->fd, TIOCGICOUNT, &now) == 0) {
    lpCounts->counted = true;
    // Unsigned differences: a counter that wrapped still counts right.
    for (const win32::ModemLine& line : win32::kModemLines)
      lpCounts->*line.changes = static_cast<DWORD>(static_cast<unsigned>(now.*line.kernel_count) -
                                                   static_cast<unsigned>(port->at_open.*line.kernel_count));
  }
  return TRUE;
}
