// A sysfs-shaped tree of a test's own, with a /dev beside it: serial
// devices that neither this machine nor the virtual machine can show (the
// window does not run in the guest, and the guest has no udev for by-id
// names). Shaped as Linux lays it out: /sys/class/tty/<name>/device links
// into /sys/devices, drivers and subsystems as links into /sys/bus.
//
//   SysfsTree tree;
//   tree.AddUsbAdapter({"ttyUSB0", "ftdi_sio", "0403", "6001", "FTDI", "FT232R USB UART", "A1"});
//   tree.AddByIdLink("usb-FTDI_FT232R_USB_UART_A1-if00-port0", "ttyUSB0");
//   win32::ListSerialDevices(tree.Roots());
#pragma once

#include <string>
#include <vector>

#include "devices/devices.h"
#include "win32/win32.h"

class SysfsTree {
 public:
  SysfsTree();
  ~SysfsTree();
  SysfsTree(const SysfsTree&) = delete;
  SysfsTree& operator=(const SysfsTree&) = delete;

  win32::DeviceRoots Roots() const { return {directory_ + "/sys", directory_ + "/dev"}; }

  struct Usb {
    std::string name, driver, vendor_id, product_id, manufacturer, product, serial;
  };
  // A tty on a USB interface; for a usb-serial driver (ftdi_sio) the tty
  // hangs on a port device of its own below the interface, as there.
  void AddUsbAdapter(const Usb& usb);
  // A 8250 port on PnP with the given type and clock; below the serial
  // core's own port/ctrl devices as since Linux 6.5, if serial_base.
  void AddUart(const std::string& name, const std::string& type, const std::string& uartclk, bool serial_base);
  // A tty with no device behind it (a virtual console).
  void AddVirtual(const std::string& name);
  void AddByIdLink(const std::string& link, const std::string& name);
  void AddByPathLink(const std::string& link, const std::string& name);
  // Takes the tty away, as an unplug does (its udev links go with it).
  void Remove(const std::string& name);
  void SetConsole(const std::string& active);

 private:
  void Write(const std::string& path, const std::string& content);
  void Link(const std::string& path, const std::string& target);

  std::string directory_;
  int next_usb_ = 1;
};
