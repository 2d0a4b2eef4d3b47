#include "line/modem_manager_wait.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "devices/devices.h"
#include "line/line_block.h"
#include "port_map/served_wait.h"

namespace {

// How long the port may still be the service's to probe, in ms; 0: it is
// not. The system's service alone: a port held by anything else too, or by
// a process of another user that calls itself so, is busy as before. An
// ordinary account sees no holder of what the service took (its
// descriptors are root's to see), nor of what another account's program
// holds with TIOCEXCL: with the service running, either may hold it, and
// the service probes a port only as it appears.
DWORD ProbeLeftMs(const char* port) {
  char device[4096];
  if (QueryDosDeviceA(port, device, sizeof device) == 0) return 0;
  const std::vector<win32::PortHolderInfo> holders = win32::FindPortHolders(device);
  if (holders.empty()) {
    if (!win32::ModemManagerServiceRunning()) return 0;
    const DWORD age = win32::DeviceAgeMs(device);
    return age < kModemManagerWaitMs ? kModemManagerWaitMs - age : 0;
  }
  for (const win32::PortHolderInfo& holder : holders)
    if (!win32::IsModemManagerService(holder)) return 0;
  return kModemManagerWaitMs;
}

// The window is served at this pace; the open is tried again every
// kTurnsPerTry turns (200 ms). The holders are not looked at again while it
// waits: a look at every process's descriptors holds the window for tens of
// milliseconds, and whoever holds the port at the end is named then.
constexpr auto kTurn = std::chrono::milliseconds(20);
constexpr int kTurnsPerTry = 10;

}  // namespace

HANDLE OpenPortAfterModemManager(const char* port, ServedWait& wait) {
  HANDLE opened = OpenLine(port);
  if (opened != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION) return opened;
  const DWORD left = ProbeLeftMs(port);
  if (left == 0) return opened;

  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(left);
  for (int turn = 1;; ++turn) {
    // Given up (the window closed by the operator or a request to end): the
    // program ends once this click is over, and the port is left alone.
    if (!wait.Serve()) break;
    std::this_thread::sleep_for(kTurn);
    if (turn % kTurnsPerTry != 0) continue;
    opened = OpenLine(port);
    if (opened != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION) break;
    if (std::chrono::steady_clock::now() >= end) break;
  }
  return opened;
}
