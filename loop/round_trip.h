// One pattern round the loop: written ahead of what came back by a bounded
// window, so that the line never runs dry and nothing overflows, and read
// as it comes, with the times it came at. No Qt here.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "win32/win32.h"

struct RoundTrip {
  std::string received;
  std::size_t written = 0;
  // The line's pace as seen coming back: bytes after the first read,
  // over the time from that read to the last. 0 when too few came.
  double characters_per_second = 0;
  bool interrupted = false;
  DWORD error = ERROR_SUCCESS;  // a write or read that failed (the device gone)
};

// Sends pattern on port and reads what comes back until it has all come,
// or nothing more came for quiet_ms once the line should have carried it.
// progress(done) is told the share of the pattern back, from 0 to 1.
RoundTrip RunRoundTrip(HANDLE port, const std::string& pattern, double characters_per_second,
                       const std::function<void(double)>& progress = {});

// Whatever waits to be read, dropped: what an earlier check left.
void DropWaiting(HANDLE port);

// One byte sent; whether any came back within wait_ms.
bool AByteComesBack(HANDLE port, char byte, DWORD wait_ms);
