// Share mode 0: the port is ours alone, whichever convention another
// program follows. picocom takes flock(2), minicom writes a UUCP lock file,
// others set TIOCEXCL; we honour and take all three.
#pragma once

#include <string>

namespace win32 {

// Takes the terminal open on fd for us alone. Returns 0, EBUSY (or flock's
// EWOULDBLOCK) when another program holds it, or the errno of a step that
// failed; on failure nothing is left taken (flock goes with the fd).
// lock_file: see TakeLockFile.
int TakeExclusiveUse(int fd, const std::string& device, std::string& lock_file);

// Gives everything back; the port may be opened again at once.
void GiveBackExclusiveUse(int fd, const std::string& lock_file);

}  // namespace win32
