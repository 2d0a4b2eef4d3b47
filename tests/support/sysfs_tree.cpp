/*
 * Builds device trees out of plain directories, files and symbolic links under a temporary
 * directory, removed on destruction. The methods that add a tty put its directory under
 * sys/devices and link it from sys/class/tty, and all paths go through Write and Link, relative to
 * the temporary directory, except the udev links, which are made directly. Remove takes away the
 * class entry, the /dev file and the udev links, but leaves the directories under sys/devices.
 */
#include "tests/support/sysfs_tree.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include <stdlib.h>

namespace fs = std::filesystem;

SysfsTree::SysfsTree() {
  std::string name = (fs::temp_directory_path() / "testrs232-sysfs-XXXXXX").string();
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp");
  directory_ = name;
  fs::create_directories(directory_ + "/sys/class/tty");
  fs::create_directories(directory_ + "/dev");
}

SysfsTree::~SysfsTree() {
  std::error_code ignored;
  fs::remove_all(directory_, ignored);
}

void SysfsTree::Write(const std::string& path, const std::string& content) {
  const fs::path file = directory_ + "/" + path;
  fs::create_directories(file.parent_path());
  // The newline is added here, so empty content still gives a file of one byte. The /dev entries
  // are such plain files, not device nodes.
  std::ofstream(file) << content << "\n";
}

// Links are made relative, as sysfs and udev make them.
void SysfsTree::Link(const std::string& path, const std::string& target) {
  const fs::path link = directory_ + "/" + path;
  fs::create_directories(link.parent_path());
  // The target is made as a directory if need be, so the link does not dangle; drivers and buses
  // come to exist only this way. A link path that already exists makes create_symlink throw.
  fs::create_directories(directory_ + "/" + target);
  // For tty1 from AddVirtual, the link in sys/class/tty says ../../devices/virtual/tty/tty1.
  fs::create_symlink(fs::path(directory_ + "/" + target).lexically_relative(link.parent_path()), link);
}

void SysfsTree::AddUsbAdapter(const Usb& usb) {
  // The number only goes up, so an adapter added again after Remove gets a fresh directory and
  // does not meet the links left in the old one.
  const std::string device = "sys/devices/pci0000:00/0000:00:14.0/usb1/1-" + std::to_string(next_usb_++);
  Write(device + "/idVendor", usb.vendor_id);
  Write(device + "/idProduct", usb.product_id);
  Write(device + "/manufacturer", usb.manufacturer);
  Write(device + "/product", usb.product);
  if (!usb.serial.empty()) Write(device + "/serial", usb.serial);
  Link(device + "/subsystem", "sys/bus/usb");
  // The interface repeats the device's last path part: 1-1 holds 1-1:1.0.
  const std::string interface = device + "/" + device.substr(device.rfind('/') + 1) + ":1.0";
  Link(interface + "/driver", "sys/bus/usb/drivers/" + usb.driver);
  Link(interface + "/subsystem", "sys/bus/usb");
  std::string tty_parent = interface;
  // A cdc_acm tty sits directly on the interface; for other drivers a directory named after the
  // tty comes between, with its own driver and subsystem links.
  if (usb.driver != "cdc_acm") {
    tty_parent = interface + "/" + usb.name;
    Link(tty_parent + "/driver", "sys/bus/usb-serial/drivers/" + usb.driver);
    Link(tty_parent + "/subsystem", "sys/bus/usb-serial");
  }
  Write(tty_parent + "/tty/" + usb.name + "/dev", "188:0");
  Link("sys/class/tty/" + usb.name, tty_parent + "/tty/" + usb.name);
  Link(tty_parent + "/tty/" + usb.name + "/device", tty_parent);
  Write("dev/" + usb.name, "");
}

void SysfsTree::AddUart(const std::string& name, const std::string& type, const std::string& uartclk,
                        bool serial_base) {
  // What follows the first four characters of the name numbers the device: ttyS1 gives 00:01, and
  // with serial_base the tty lies below 00:01/00:01:0/00:01:0.0. A name shorter than four
  // characters makes substr throw.
  const std::string pnp = "sys/devices/pnp0/00:0" + name.substr(4);
  Link(pnp + "/driver", "sys/bus/pnp/drivers/serial");
  Link(pnp + "/subsystem", "sys/bus/pnp");
  std::string parent = pnp;
  if (serial_base) {
    const std::string ctrl = pnp + "/00:0" + name.substr(4) + ":0";
    const std::string port = ctrl + "/00:0" + name.substr(4) + ":0.0";
    Link(ctrl + "/driver", "sys/bus/serial-base/drivers/ctrl");
    Link(ctrl + "/subsystem", "sys/bus/serial-base");
    Link(port + "/driver", "sys/bus/serial-base/drivers/port");
    Link(port + "/subsystem", "sys/bus/serial-base");
    parent = port;
  }
  const std::string tty = parent + "/tty/" + name;
  Write(tty + "/type", type);
  Write(tty + "/uartclk", uartclk);
  Link(tty + "/device", parent);
  Link("sys/class/tty/" + name, tty);
  Write("dev/" + name, "");
}

void SysfsTree::AddVirtual(const std::string& name) {
  // No device link is made here, unlike for the adapters and UARTs.
  Write("sys/devices/virtual/tty/" + name + "/dev", "4:0");
  Link("sys/class/tty/" + name, "sys/devices/virtual/tty/" + name);
}

void SysfsTree::AddByIdLink(const std::string& link, const std::string& name) {
  const fs::path path = directory_ + "/dev/serial/by-id/" + link;
  fs::create_directories(path.parent_path());
  // Two levels up from dev/serial/by-id is dev, so the link leads to dev/<name>, whether or not
  // that exists yet.
  fs::create_symlink("../../" + name, path);
}

void SysfsTree::AddByPathLink(const std::string& link, const std::string& name) {
  const fs::path path = directory_ + "/dev/serial/by-path/" + link;
  fs::create_directories(path.parent_path());
  fs::create_symlink("../../" + name, path);
}

void SysfsTree::Remove(const std::string& name) {
  fs::remove(directory_ + "/sys/class/tty/" + name);
  fs::remove(directory_ + "/dev/" + name);
  for (const char* folder : {"/dev/serial/by-id", "/dev/serial/by-path"}) {
    std::error_code ignored;
    // A folder that was never made gives an empty iteration through the error code, not an
    // exception.
    for (const auto& link : fs::directory_iterator(directory_ + folder, ignored)) {
      // The link is matched by the last part of its target, as its own name need not contain the
      // tty's: ../../ttyUSB0 matches ttyUSB0.
      if (fs::read_symlink(link.path(), ignored).filename() == name) fs::remove(link.path(), ignored);
    }
  }
}

void SysfsTree::SetConsole(const std::string& active) {
  AddVirtual("console");
  // Written in the device's directory, the file is also seen through the class link, as
  // sys/class/tty/console/active.
  Write("sys/devices/virtual/tty/console/active", active);
}
