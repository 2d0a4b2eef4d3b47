#include "serial/modem_manager_wait.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "vcl/vcl.h"

namespace {

// The holder search's own name for it; a port held by anything else too
// is busy as before.
bool OnlyModemManagerHolds(const char* port) {
  char device[4096];
  if (QueryDosDeviceA(port, device, sizeof device) == 0) return false;
  const std::vector<win32::PortHolderInfo> holders = win32::FindPortHolders(device);
  if (holders.empty()) return false;
  for (const win32::PortHolderInfo& holder : holders)
    if (holder.program != "ModemManager") return false;
  return true;
}

HANDLE Open(const char* port) {
  return CreateFileA(port, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

// The window repaints at this pace, the open is tried again at a tenth of it.
constexpr auto kPaintEvery = std::chrono::milliseconds(25);
constexpr int kPaintsPerTry = 8;

}  // namespace

HANDLE OpenPortAfterModemManager(const char* port) {
  HANDLE opened = Open(port);
  if (opened != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION || !OnlyModemManagerHolds(port))
    return opened;

  Screen->SetCursor(crHourGlass);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kModemManagerWaitMs);
  for (;;) {
    for (int i = 0; i < kPaintsPerTry; ++i) {
      Application->ProcessMessages();
      std::this_thread::sleep_for(kPaintEvery);
    }
    opened = Open(port);
    if (opened != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION) break;
    if (std::chrono::steady_clock::now() >= end || !OnlyModemManagerHolds(port)) break;
  }
  Screen->SetCursor(crDefault);
  return opened;
}
