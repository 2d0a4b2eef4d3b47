// Another program holding a port, the ways such programs do: to be run in
// a HoldingChild, which then holds it until released.
//
//   HoldingChild holder([&] { HoldAs("picocom", HoldBy::kFlock, port); });
#pragma once

#include <string>

#include "tests/support/pty_port.h"

enum class HoldBy {
  kFlock,      // picocom
  kPosixLock,  // fcntl(F_SETLK), as some libraries do
  kLockFile,   // minicom: a UUCP lock file in /run/lock, nothing open
  kExclusive,  // TIOCEXCL on an open descriptor
  kOpen,       // an open descriptor alone, as a terminal program that locks nothing
};

// Names this process program (as /proc/<pid>/comm shows it) and takes the
// port; the fixture's own descriptor is dropped first, so that only that
// way shows. Ends the process (_exit 1) when it cannot.
void HoldAs(const char* program, HoldBy way, const PtyPort& port);

// Where minicom would put the lock file of device; the test removes it.
std::string LockFilePath(const std::string& device);
