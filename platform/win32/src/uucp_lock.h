// UUCP lock files, the convention of minicom and many older tools: a file
// LCK..<device> in /var/lock or /run/lock (/tmp when neither is writable)
// holding the owner's pid as 10 ASCII digits and a newline.
#pragma once

#include <string>

namespace win32 {

// The file name for a device as minicom spells it: the path below /dev
// with '/' turned into '_' ("/dev/pts/3" -> "LCK..pts_3"), else the
// device's base name.
std::string LockFileName(const std::string& device);

// Writes our lock file for device unless a live process holds one; a lock
// file whose pid is dead is replaced. A lock file still held when the
// process exits is removed then. Returns 0 or EBUSY; lock_file is the
// path written, empty when no lock directory is writable.
int TakeLockFile(const std::string& device, std::string& lock_file);

// Removes lock_file if it is still ours.
void GiveBackLockFile(const std::string& lock_file);

}  // namespace win32
