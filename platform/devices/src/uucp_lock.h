// UUCP lock files, the convention of minicom and many older tools: a file
// LCK..<device> in the system's lock directory, /run/lock (/var/lock links
// to it on Debian), holding the owner's pid as 10 ASCII digits and a
// newline. No other directory is read or written: /tmp is anyone's to fill.
//
// The directory is shared by every user, so what is found there is trusted
// only as far as the convention allows:
//   - only a regular file holding a live pid is a lock (a file still empty
//     or unreadable counts as one being written, for a few seconds);
//   - a directory, FIFO, link or device of that name is left alone, neither
//     honoured nor removed, and we go without a lock file;
//   - a stale lock (dead pid) is removed only if it is still the very file
//     judged stale; one that we may not remove (another user's, in the
//     sticky directory) does not make the port busy either.
// Our own lock is written whole under a temporary name and then linked to
// its name, so that nobody ever sees it empty. Every open is O_NOFOLLOW and
// every creation O_EXCL: nothing is written through a planted link.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>

#include <string>

namespace win32 {

// The file name for a device as minicom spells it: the path below /dev
// with '/' turned into '_' ("/dev/pts/3" -> "LCK..pts_3"), else the
// device's base name.
std::string LockFileName(const std::string& device);

// Writes our lock file for device unless a live process holds one. Returns
// 0 or EBUSY; lock_file is the path written, empty when we go without one
// (the directory is not writable, or the name is taken by something that
// is not a live lock). It goes with the port's handle, which is closed at
// the latest when the process exits.
int TakeLockFile(const std::string& device, std::string& lock_file);

// Removes lock_file if it is still ours (our pid, the file we wrote).
void GiveBackLockFile(const std::string& lock_file);

// What a lock file was when it was looked at: which file (inode numbers
// are soon reused, so its time of writing too), and the pid it held.
struct LockFileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  pid_t pid = 0;  // 0: none could be read
};

// The identity of the lock file whose status was read, holding pid.
LockFileIdentity IdentityOf(const struct stat& status, pid_t pid);

// Removes path only if it is still the file identified (the one judged
// stale, or the one we wrote). Returns 0 when it is gone, ESTALE when another file stood there
// (which stays, under its name), or the errno that kept it from being
// moved (EPERM: another user's, in the sticky directory).
int RemoveIfStillTheSame(const std::string& path, const LockFileIdentity& judged);

// The pid in device's live lock file, by the rules TakeLockFile judges it;
// 0 when there is none or it names no process.
int LockFileOwner(const std::string& device);

// Where the lock file of device is, live or not.
std::string LockFilePath(const std::string& device);

}  // namespace win32
