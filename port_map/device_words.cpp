/*
 * Builds French descriptions from a device's own fields, passing each field shown through
 * OutsideText before it joins the fixed words. Optional fields that are missing become empty
 * strings, which Joined skips, and DeviceWhat drops its parentheses when no detail remains.
 */
#include "port_map/device_words.h"

#include "shown_text/outside_text.h"

// Every string here is the device's own (a USB device names itself).
namespace {
std::string Product(const win32::SerialDeviceInfo& info) {
  return info.product.empty() ? "adaptateur USB" : OutsideText(info.product);
}
std::string Driver(const win32::SerialDeviceInfo& info) {
  return info.driver.empty() ? std::string() : "pilote " + OutsideText(info.driver);
}
}  // namespace

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    // Tests the text built so far, not the position, so an empty first part leaves no leading
    // separator: {"", "a", "b"} gives "a, b".
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

std::string DeviceWhat(const win32::SerialDeviceInfo& info) {
  if (info.bus == "usb") {
    // The vendor id decides for the pair: without it the product id is not shown either.
    const std::string ids =
        info.vendor_id.empty() ? std::string() : OutsideText(info.vendor_id) + ":" + OutsideText(info.product_id);
    const std::string serial = info.serial.empty() ? std::string() : "n° de série " + OutsideText(info.serial);
    const std::string details = Joined({OutsideText(info.manufacturer), ids, serial}, ", ");
    return details.empty() ? Product(info) : Product(info) + " (" + details + ")";
  }
  const std::string details = Joined({Driver(info), OutsideText(info.bus)}, ", ");
  return details.empty() ? "port série" : "port série (" + details + ")";
}

std::string DeviceShortWhat(const win32::SerialDeviceInfo& info) {
  if (info.bus == "usb") {
    const std::string maker = info.manufacturer.empty() ? std::string() : " de " + OutsideText(info.manufacturer);
    return Product(info) + maker + " (" + OutsideText(info.name) + ")";
  }
  return "port série (" + Joined({OutsideText(info.name), Driver(info)}, ", ") + ")";
}
