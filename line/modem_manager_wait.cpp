#include "line/modem_manager_wait.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "devices/devices.h"
#include "line/line_block.h"

namespace {

// The system's service alone: a port held by anything else too, or by a
// process of another user that calls itself so, is busy as before. An
// ordinary account sees no holder of what the service took (its
// descriptors are root's to see): the service running is then enough.
bool OnlyModemManagerHolds(const char* port) {
  char device[4096];
  if (QueryDosDeviceA(port, device, sizeof device) == 0) return false;
  const std::vector<win32::PortHolderInfo> holders = win32::FindPortHolders(device);
  if (holders.empty()) return win32::ModemManagerServiceRunning();
  for (const win32::PortHolderInfo& holder : holders)
    if (!win32::IsModemManagerService(holder)) return false;
  return true;
}

// The window is served at this pace; the open is tried again every
// kTurnsPerTry turns (200 ms). The holders are not looked at again while it
// waits: a look at every process's descriptors holds the window for tens of
// milliseconds, and whoever holds the port at the end is named then.
constexpr auto kTurn = std::chrono::milliseconds(20);
constexpr int kTurnsPerTry = 10;

}  // namespace

HANDLE OpenPortAfterModemManager(const char* port, PortWait* wait) {
  HANDLE opened = OpenLine(port);
  if (opened != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION || !OnlyModemManagerHolds(port))
    return opened;

  if (wait != nullptr) wait->Begins();
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kModemManagerWaitMs);
  for (int turn = 1;; ++turn) {
    if (wait != nullptr) wait->Serve();
    std::this_thread::sleep_for(kTurn);
    // Given up meanwhile (the window closed by the operator or a request to
    // end): the program ends once this click is over, so the wait does too.
    if (wait != nullptr && wait->GivenUp()) break;
    if (turn % kTurnsPerTry != 0) continue;
    opened = OpenLine(port);
    if (opened != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION) break;
    if (std::chrono::steady_clock::now() >= end) break;
  }
  if (wait != nullptr) wait->Ends();
  return opened;
}
