#include "low_latency.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

#include "files.h"
#include "private_folder.h"
#include "devices/devices.h"
#include "win32/win32.h"

namespace win32 {
namespace {

// The flags are read and written back whole: serial-core lets an ordinary
// user change ASYNC_USR_MASK only when every other member is as it was.
bool SetLowLatency(int fd, bool on) {
  serial_struct info{};
  if (ioctl(fd, TIOCGSERIAL, &info) != 0) return false;
  const bool was_on = (info.flags & ASYNC_LOW_LATENCY) != 0;
  if (was_on == on) return false;
  info.flags = on ? (info.flags | ASYNC_LOW_LATENCY) : (info.flags & ~ASYNC_LOW_LATENCY);
  return ioctl(fd, TIOCSSERIAL, &info) == 0;
}

// That we turned the flag on for a device, kept beside the port map until
// we turn it off: a run killed meanwhile leaves it, and the next open of
// ours knows the flag for its own. Empty before the program is named.
std::string MarkOf(int fd) {
  struct stat status {};
  const std::string folder = PortMapFolder();
  if (folder.empty() || fstat(fd, &status) != 0) return {};
  return ParentOf(folder) + "/low-latency/" + std::to_string(major(status.st_rdev)) + "-" +
         std::to_string(minor(status.st_rdev));
}

void Mark(int fd) {
  const std::string mark = MarkOf(fd);
  if (mark.empty() || MakePrivateFolders(ParentOf(mark)) != 0) return;
  const int file = open(mark.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (file >= 0) close(file);
}

bool Marked(int fd) {
  const std::string mark = MarkOf(fd);
  return !mark.empty() && access(mark.c_str(), F_OK) == 0;
}

}  // namespace

bool AskLowLatency(int fd) {
  serial_struct info{};
  if (ioctl(fd, TIOCGSERIAL, &info) != 0) return false;
  if ((info.flags & ASYNC_LOW_LATENCY) != 0) return Marked(fd);
  // Marked first: a kill between the two leaves a mark for a flag still
  // off, which the next open of ours renews.
  Mark(fd);
  if (SetLowLatency(fd, true)) return true;
  unlink(MarkOf(fd).c_str());
  return false;
}

void GiveBackLowLatency(int fd) {
  SetLowLatency(fd, false);
  const std::string mark = MarkOf(fd);
  if (!mark.empty()) unlink(mark.c_str());
}

}  // namespace win32
