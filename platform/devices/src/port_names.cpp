/*
 * Turns a port name or a device path into the path to open. ResolvePort canonicalises an absolute
 * path, while a COMn name is parsed to a number and looked up as a link under the configuration
 * folder. An absent entry falls back to the ttyS default, and failures travel as an errno inside
 * the result.
 */
#include "port_names.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "files.h"
#include "private_folder.h"
#include "program_name.h"

namespace win32 {
namespace {

// XDG base directories must be absolute; anything else is to be ignored.
std::string ConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    // The password database decides when HOME is unset or relative; pw_dir points to storage the
    // library owns, so it is copied on return.
    const passwd* entry = getpwuid(getuid());
    home = entry != nullptr ? entry->pw_dir : nullptr;
  }
  if (home == nullptr || home[0] != '/') return {};
  return std::string(home) + "/.config";
}

}  // namespace

std::string PortName(unsigned number) { return "COM" + std::to_string(number); }

std::string DefaultPortLine(unsigned number) { return "ttyS" + std::to_string(number - 1); }

std::string DefaultPortDevice(unsigned number) { return "/dev/" + DefaultPortLine(number); }

bool IsUartLine(const std::string& name) { return name.compare(0, 4, "ttyS") == 0; }

std::optional<unsigned> PortNumber(const char* name) {
  if (name == nullptr) return std::nullopt;
  const char* prefix = "COM";
  for (int i = 0; i < 3; ++i) {
    // Clearing bit 0x20 folds ASCII case: c (0x63) becomes C (0x43). A short name fails here at
    // its NUL, before anything past it is read.
    if ((name[i] & ~0x20) != prefix[i]) return std::nullopt;
  }
  const char* digits = name + 3;
  if (*digits < '1' || *digits > '9') return std::nullopt;
  unsigned number = 0;
  for (const char* c = digits; *c != '\0'; ++c) {
    // Nine digits at most, so number stays within 999999999 and cannot overflow. COM0 and COM01
    // have already failed on their first digit.
    if (*c < '0' || *c > '9' || c - digits >= 9) return std::nullopt;
    number = number * 10 + static_cast<unsigned>(*c - '0');
  }
  return number;
}

std::string PortMapEntry(unsigned number) {
  const std::string config = ConfigHome();
  if (config.empty() || ProgramName().empty()) return {};
  return config + "/" + ProgramName() + "/ports/" + PortName(number);
}

bool IsDevicePath(const char* name) { return name != nullptr && name[0] == '/' && name[1] != '\0'; }

PortDevice ResolvePort(const char* name) {
  // A device path is the device itself, as a name in the device namespace
  // (\\.\COM10) is on Windows; CreateFileA checks it as any port.
  if (IsDevicePath(name)) {
    const std::string device = CanonicalPath(name);
    if (device.empty()) return PortDevice{name, name, errno};
    return PortDevice{device, name, 0};
  }
  const std::optional<unsigned> number = PortNumber(name);
  if (!number) return PortDevice{{}, {}, ENOENT};

  const std::string entry = PortMapEntry(*number);
  struct stat link_status {};
  if (entry.empty() || lstat(entry.c_str(), &link_status) != 0) {
    // Only an absent entry or folder leads to the default device; any other lstat failure is
    // reported against the entry.
    if (!entry.empty() && errno != ENOENT && errno != ENOTDIR) return PortDevice{entry, entry, errno};
    const std::string device = DefaultPortDevice(*number);
    return PortDevice{device, device, 0};
  }
  if (!S_ISLNK(link_status.st_mode)) return PortDevice{entry, entry, 0};
  // Another account's link is not followed: it decides nothing here.
  if (ForeignEntry(entry, link_status)) return PortDevice{entry, entry, EEXIST};

  const std::string device = CanonicalPath(entry);
  if (!device.empty()) return PortDevice{device, device, 0};
  // Kept before LinkText runs, since its own system calls may change errno.
  const int error = errno;
  const std::string target = LinkText(entry);
  return PortDevice{entry, target.empty() ? entry : target, error};
}

}  // namespace win32
