// ListSerialDevices: the serial devices present, read from sysfs as the
// kernel shows them; nothing is opened but sysfs attributes.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <utility>

#include "files.h"
#include "serial_device.h"
#include "devices/devices.h"
#include "win32/win32.h"

namespace win32 {
namespace {

// A sysfs attribute's first line, trailing blanks cut; empty when absent.
std::string Attribute(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  return line;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Natural order: "ttyS2" before "ttyS10", "ttyACM0" before "ttyS0".
bool NaturalLess(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool da = std::isdigit(static_cast<unsigned char>(a[i])) != 0;
    const bool db = std::isdigit(static_cast<unsigned char>(b[j])) != 0;
    if (da && db) {
      size_t ei = i, ej = j;
      while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
      while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
      const std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
      if (na.size() != nb.size()) return na.size() < nb.size();
      if (na != nb) return na < nb;
      i = ei;
      j = ej;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  return a.size() - i < b.size() - j;
}

void FillDriver(const std::string& device_dir, SerialDeviceInfo& info) {
  // Since Linux 6.5 the serial core puts devices of its own ("port",
  // "ctrl" on the serial-base bus) between the tty and the hardware.
  std::string dir = device_dir;
  for (int depth = 0; depth < 4 && !dir.empty(); ++depth) {
    info.driver = BaseName(LinkText(dir + "/driver"));
    info.bus = BaseName(LinkText(dir + "/subsystem"));
    if (info.bus != "serial-base") break;
    dir = ParentOf(dir);
  }
}

// The USB device is the first parent with an idVendor: above the
// interface (cdc_acm) or the usb-serial port and its interface (ftdi_sio).
void FillUsbIdentity(const std::string& sys_devices, const std::string& device_dir, SerialDeviceInfo& info) {
  for (std::string dir = device_dir; dir.size() > sys_devices.size(); dir = ParentOf(dir)) {
    if (!Exists(dir + "/idVendor")) continue;
    info.bus = "usb";
    info.vendor_id = Attribute(dir + "/idVendor");
    info.product_id = Attribute(dir + "/idProduct");
    info.manufacturer = Attribute(dir + "/manufacturer");
    info.product = Attribute(dir + "/product");
    info.serial = Attribute(dir + "/serial");
    return;
  }
}

std::vector<std::string> Consoles(const std::string& sys) {
  std::istringstream active(Attribute(sys + "/class/tty/console/active"));
  std::vector<std::string> names;
  for (std::string name; active >> name;) names.push_back(name);
  return names;
}

// udev's links (by-id, by-path) are relative ("../../ttyUSB0"); read lexically so that a
// tree of a test's own resolves the same way.
std::string ByIdTarget(const std::string& directory, const std::string& link) {
  const std::string text = LinkText(directory + "/" + link);
  if (text.empty()) return {};
  const std::string joined = text[0] == '/' ? text : directory + "/" + text;
  std::vector<std::string> parts;
  std::istringstream pieces(joined);
  for (std::string part; std::getline(pieces, part, '/');) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(part);
    }
  }
  std::string path;
  for (const std::string& part : parts) path += "/" + part;
  return path;
}

}  // namespace

std::vector<SerialDeviceInfo> ListSerialDevices(const DeviceRoots& roots) {
  const std::string class_dir = roots.sys + "/class/tty";
  const std::string sys_devices = CanonicalPath(roots.sys + "/devices");
  const std::vector<std::string> consoles = Consoles(roots.sys);
  std::vector<SerialDeviceInfo> devices;
  for (const std::string& name : FolderNames(class_dir)) {
    const std::string entry = class_dir + "/" + name;
    const std::string device_dir = CanonicalPath(entry + "/device");
    if (device_dir.empty()) continue;  // virtual: consoles, pseudo-terminals
    if (std::find(consoles.begin(), consoles.end(), name) != consoles.end()) continue;
    if (IsUartLine(name) && UartAbsent(entry)) continue;
    SerialDeviceInfo info;
    info.name = name;
    info.device = roots.dev + "/" + name;
    FillDriver(device_dir, info);
    if (!sys_devices.empty()) FillUsbIdentity(sys_devices, device_dir, info);
    devices.push_back(info);
  }

  for (auto [folder, member] : {std::pair{"/serial/by-id", &SerialDeviceInfo::by_id},
                                std::pair{"/serial/by-path", &SerialDeviceInfo::by_path}}) {
    const std::string directory = roots.dev + folder;
    std::vector<std::string> links = FolderNames(directory);
    std::sort(links.begin(), links.end());
    for (const std::string& link : links) {
      const std::string target = ByIdTarget(directory, link);
      for (SerialDeviceInfo& info : devices) {
        if ((info.*member).empty() && target == info.device) info.*member = directory + "/" + link;
      }
    }
  }

  std::sort(devices.begin(), devices.end(),
            [](const SerialDeviceInfo& a, const SerialDeviceInfo& b) { return NaturalLess(a.name, b.name); });
  return devices;
}

bool UartPresent(const std::string& name, const DeviceRoots& roots) {
  const std::string entry = roots.sys + "/class/tty/" + name;
  return name.find('/') == std::string::npos && !CanonicalPath(entry + "/device").empty() && !UartAbsent(entry);
}

}  // namespace win32
