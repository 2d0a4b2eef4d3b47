/*
 * Turns a USB adapter's ids, serial number and socket into one identity string, and finds a
 * present device again from one of its names. AdapterIdentity and OwnsItsById both depend on
 * SharesItsSerial, so their answer for an adapter can change when a twin is plugged in or taken
 * out.
 */
#include "port_map/adapter_identity.h"

#include <algorithm>

namespace {

// Another device present says it is the same adapter: a clone.
bool SharesItsSerial(const win32::SerialDeviceInfo& info, const std::vector<DevicePresent>& present) {
  if (info.bus != "usb" || info.serial.empty()) return false;
  return std::any_of(present.begin(), present.end(), [&](const DevicePresent& other) {
    const win32::SerialDeviceInfo& o = other.info;
    // The device paths must differ, or an adapter that is itself in the list would count as its
    // own twin.
    return o.device != info.device && o.bus == "usb" && o.vendor_id == info.vendor_id &&
           o.product_id == info.product_id && o.manufacturer == info.manufacturer && o.product == info.product &&
           o.serial == info.serial;
  });
}

}  // namespace

std::string AdapterIdentity(const win32::SerialDeviceInfo& info, const std::vector<DevicePresent>& present) {
  if (info.bus != "usb") return std::string();
  const std::string ids = info.vendor_id + ":" + info.product_id;
  const bool shared = SharesItsSerial(info, present);
  if (!info.serial.empty() && !shared) return ids + " n° " + info.serial;
  if (info.by_path.empty()) return std::string();
  // Reached without a serial number or with a shared one: ids 0403:6001 in socket P give
  // "0403:6001 @ P", and with a shared A1 "0403:6001 n° A1 @ P".
  return ids + (info.serial.empty() ? std::string() : " n° " + info.serial) + " @ " + info.by_path;
}

bool OwnsItsById(const win32::SerialDeviceInfo& info, const std::vector<DevicePresent>& present) {
  if (info.by_id.empty()) return false;
  if (info.bus != "usb") return true;
  return !info.serial.empty() && !SharesItsSerial(info, present);
}

std::optional<win32::SerialDeviceInfo> DeviceNamed(const std::string& name, const std::vector<DevicePresent>& present) {
  if (name.empty()) return std::nullopt;
  for (const DevicePresent& device : present) {
    const win32::SerialDeviceInfo& info = device.info;
    if (name == info.by_id || name == info.by_path || name == info.device) return info;
  }
  return std::nullopt;
}
