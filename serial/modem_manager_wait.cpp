#include "serial/modem_manager_wait.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "vcl/vcl.h"

namespace {

enum class Holders { kNoneVisible, kModemManagerAlone, kOthers };

// By the holder search's own name for it; a port held by anything else
// too is busy as before.
Holders WhoHolds(const char* port) {
  char device[4096];
  if (QueryDosDeviceA(port, device, sizeof device) == 0) return Holders::kOthers;
  const std::vector<win32::PortHolderInfo> holders = win32::FindPortHolders(device);
  if (holders.empty()) return Holders::kNoneVisible;
  for (const win32::PortHolderInfo& holder : holders)
    if (holder.program != "ModemManager") return Holders::kOthers;
  return Holders::kModemManagerAlone;
}

HANDLE Open(const char* port) {
  return CreateFileA(port, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

// The window is served at this pace; the open is tried again every
// kPaintsPerTry of them (200 ms).
constexpr auto kPaintEvery = std::chrono::milliseconds(25);
constexpr int kPaintsPerTry = 8;

}  // namespace

HANDLE OpenPortAfterModemManager(const char* port) {
  HANDLE opened = Open(port);
  if (opened != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION ||
      WhoHolds(port) != Holders::kModemManagerAlone)
    return opened;

  Screen->SetCursor(crHourGlass);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kModemManagerWaitMs);
  for (;;) {
    for (int i = 0; i < kPaintsPerTry; ++i) {
      Application->ProcessMessages();
      std::this_thread::sleep_for(kPaintEvery);
    }
    // Closed meanwhile (by the operator or a request to end): the program
    // ends once this click is over, so the wait does too.
    const TForm* window = Application->MainForm();
    if (window != nullptr && !window->Visible()) break;
    opened = Open(port);
    if (opened != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION) break;
    // A holder that is ending may still hold its lock when it no longer
    // shows: nobody visible is waited for too.
    if (std::chrono::steady_clock::now() >= end || WhoHolds(port) == Holders::kOthers) break;
  }
  Screen->SetCursor(crDefault);
  return opened;
}
