// The serial devices present, on sysfs-shaped trees for what the virtual
// machine's kernel (Debian 12, Linux 6.1, no udev) cannot show: the serial
// core's own devices of Linux 6.5 and later, by-id names, a UART whose
// clock is 0 while its type is known, and the order of many devices. The
// kernel's own views of FTDI and CDC-ACM adapters are in the vm tier.
#include <gtest/gtest.h>

#include "devices/devices.h"
#include "win32/win32.h"
#include "tests/support/sysfs_tree.h"

namespace {

std::vector<std::string> Names(const std::vector<win32::SerialDeviceInfo>& devices) {
  std::vector<std::string> names;
  for (const auto& device : devices) names.push_back(device.name);
  return names;
}

TEST(SerialDevicesTest, PresentOnesInNaturalOrderWithoutConsoleAbsentUartsOrVirtualTerminals) {
  SysfsTree tree;
  tree.AddUart("ttyS0", "4", "1843200", false);  // the console
  tree.AddUart("ttyS1", "4", "1843200", true);
  tree.AddUart("ttyS2", "0", "1843200", false);  // reserved, no UART
  tree.AddUart("ttyS3", "4", "0", true);         // no clock
  tree.AddUart("ttyS10", "4", "1843200", false);
  tree.AddVirtual("tty1");
  tree.AddUsbAdapter({"ttyUSB0", "ftdi_sio", "0403", "6001", "FTDI", "FT232R USB UART", "A12345"});
  tree.AddUsbAdapter({"ttyACM0", "cdc_acm", "2341", "0043", "Arduino (www.arduino.cc)", "Uno", ""});
  tree.SetConsole("tty0 ttyS0");

  const auto devices = win32::ListSerialDevices(tree.Roots());
  EXPECT_EQ(Names(devices), (std::vector<std::string>{"ttyACM0", "ttyS1", "ttyS10", "ttyUSB0"}));
}

TEST(SerialDevicesTest, IdentityDriverAndByIdName) {
  SysfsTree tree;
  tree.AddUart("ttyS1", "4", "1843200", true);
  tree.AddUsbAdapter({"ttyUSB0", "ftdi_sio", "0403", "6001", "FTDI", "FT232R USB UART", "A12345"});
  tree.AddUsbAdapter({"ttyACM0", "cdc_acm", "2341", "0043", "Arduino (www.arduino.cc)", "Uno", ""});
  tree.AddByIdLink("usb-FTDI_FT232R_USB_UART_A12345-if00-port0", "ttyUSB0");
  const std::string dev = tree.Roots().dev;

  const auto devices = win32::ListSerialDevices(tree.Roots());
  ASSERT_EQ(devices.size(), 3u);
  const win32::SerialDeviceInfo& acm = devices[0];
  EXPECT_EQ(acm.device, dev + "/ttyACM0");
  EXPECT_EQ((std::vector<std::string>{acm.driver, acm.bus, acm.vendor_id, acm.product_id, acm.manufacturer, acm.product,
                                      acm.serial, acm.by_id}),
            (std::vector<std::string>{"cdc_acm", "usb", "2341", "0043", "Arduino (www.arduino.cc)", "Uno", "", ""}));
  const win32::SerialDeviceInfo& uart = devices[1];
  EXPECT_EQ((std::vector<std::string>{uart.driver, uart.bus, uart.vendor_id}),
            (std::vector<std::string>{"serial", "pnp", ""}))
      << "the serial core's port and ctrl devices are not the driver";
  const win32::SerialDeviceInfo& ftdi = devices[2];
  EXPECT_EQ((std::vector<std::string>{ftdi.driver, ftdi.bus, ftdi.vendor_id, ftdi.product_id, ftdi.manufacturer,
                                      ftdi.product, ftdi.serial, ftdi.by_id}),
            (std::vector<std::string>{"ftdi_sio", "usb", "0403", "6001", "FTDI", "FT232R USB UART", "A12345",
                                      dev + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A12345-if00-port0"}));
}

TEST(SerialDevicesTest, NoSysfsNoDevices) {
  EXPECT_TRUE(win32::ListSerialDevices({"/nonexistent/sys", "/nonexistent/dev"}).empty());
}

}  // namespace
