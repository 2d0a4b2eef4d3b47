/*
 * Builds the French sentences that describe serial devices, failed opens, busy ports and an
 * unreadable map folder. The functions only return text and print nothing, leaving each caller to
 * choose the stream or window. DeviceWhat feeds DeviceLine, which in turn feeds
 * DevicesPresentText, so a device reads the same alone or in a list. Names reported by devices,
 * processes or the disk go through OutsideText before they join a sentence.
 */
#include "serial/port_words.h"

#include <algorithm>

#include "serial/outside_text.h"

namespace {

// Where the port map lives, as the operator would look for it.
#define PORT_MAP_FOLDER "le dossier testrs232/ports de votre configuration (~/.config par défaut)"

// Empty parts are skipped along with their separator, so callers can pass missing details as they
// are: "FTDI", "" and "0403:6001" give "FTDI, 0403:6001".
std::string Joined(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

// The name to give testrs232-ports: the by-id one survives replugging.
std::string LastingName(const win32::SerialDeviceInfo& info) {
  return OutsideText(info.by_id.empty() ? info.device : info.by_id);
}

// Past these, a message would outgrow the screen: the rest is counted.
constexpr size_t kHoldersShown = 5;
// With 10 devices, 8 get a line and the closing line counts the other 2.
constexpr size_t kDevicesShown = 8;

}  // namespace

// Each case returns a string literal, so the pointer stays valid for the whole run and nobody
// frees it. PORT_MAP_FOLDER is a macro because only literals can be joined this way at compile
// time. An unlisted error gets a general phrase, to which MapPortTo adds the system's own reason.
const char* OpenReasonText(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return "aucun périphérique n'existe à cet emplacement. Vérifiez le câble ou l'adaptateur USB, "
             "ou le lien du port dans " PORT_MAP_FOLDER ".";
    case ERROR_ACCESS_DENIED:
      return "accès refusé. Pour utiliser les ports série, ajoutez votre compte au groupe « dialout » "
             "(sudo adduser $USER dialout), puis fermez et rouvrez votre session.";
    case ERROR_SHARING_VIOLATION:
      return "le port est déjà utilisé par un autre programme. Quittez ce programme, puis cliquez de nouveau sur "
             "le bouton « OK » de la fenêtre.";
    case ERROR_NOT_SUPPORTED:
      return "ce périphérique n'est pas un port série.";
    case ERROR_DEVICE_IN_USE:
      return "ce port série est la console du système, qui y écrit ses messages ; il n'est pas ouvert. "
             "Choisissez un autre port, ou retirez-le de la console du système.";
    case ERROR_CANT_RESOLVE_FILENAME:
      return "le lien du port forme une boucle ; corrigez-le dans " PORT_MAP_FOLDER ".";
    default:
      return "erreur du système.";
  }
}

// Every string here is the device's own (a USB device names itself).
std::string DeviceWhat(const win32::SerialDeviceInfo& info) {
  if (info.bus == "usb") {
    // The product id is shown only beside a vendor id; without one the pair is dropped whole
    // rather than left as a lone ":6001".
    const std::string ids =
        info.vendor_id.empty() ? std::string() : OutsideText(info.vendor_id) + ":" + OutsideText(info.product_id);
    const std::string serial = info.serial.empty() ? std::string() : "n° de série " + OutsideText(info.serial);
    const std::string details = Joined({OutsideText(info.manufacturer), ids, serial}, ", ");
    const std::string product = info.product.empty() ? "adaptateur USB" : OutsideText(info.product);
    return details.empty() ? product : product + " (" + details + ")";
  }
  const std::string details =
      Joined({info.driver.empty() ? std::string() : "pilote " + OutsideText(info.driver), OutsideText(info.bus)}, ", ");
  return details.empty() ? "port série" : "port série (" + details + ")";
}

std::string DeviceLine(const DevicePresent& device) {
  std::string line = OutsideText(device.info.device) + " : " + DeviceWhat(device.info);
  if (!device.info.by_id.empty()) line += ", alias " + OutsideText(device.info.by_id);
  std::vector<std::string> ports;
  for (unsigned n : device.ports) ports.push_back("COM" + std::to_string(n));
  if (!ports.empty()) line += " ; déjà " + Joined(ports, ", ");
  return line;
}

std::string DevicesPresentText(const std::string& port, const std::vector<DevicePresent>& devices) {
  // Returning here also guarantees at least one device below, which front() requires.
  if (devices.empty())
    return "Aucun port série n'est présent sur cette machine : branchez l'adaptateur USB ou le câble série.";
  std::string text = devices.size() == 1 ? "Port série présent :\n" : "Ports série présents :\n";
  for (size_t i = 0; i < devices.size() && i < kDevicesShown; ++i) text += "    " + DeviceLine(devices[i]) + "\n";
  if (devices.size() > kDevicesShown)
    text += "    … et " + std::to_string(devices.size() - kDevicesShown) + " autres (testrs232-ports les liste tous)\n";
  // The example is a device that no port leads to yet, where there is one.
  const DevicePresent* example = &devices.front();
  // Stops at the first device without a port; if every device has one, the example stays the first
  // of the list.
  for (const DevicePresent& device : devices) {
    if (device.ports.empty()) {
      example = &device;
      break;
    }
  }
  text += "Pour que " + port + (devices.size() == 1 ? " y mène : " : " mène à l'un d'eux, par exemple : ") +
          "testrs232-ports " + port + " " + LastingName(example->info);
  return text;
}

std::string HoldersText(const std::vector<win32::PortHolderInfo>& holders) {
  if (holders.empty())
    return "Aucun programme visible ne le tient : c'est sans doute celui d'un autre utilisateur.";
  // The first few by pid; the ModemManager service among them, as its
  // remedy follows.
  std::vector<const win32::PortHolderInfo*> shown;
  // Keeps pointers to the elements of holders rather than copies, so that the service can be
  // looked for below by address.
  for (const win32::PortHolderInfo& holder : holders) {
    if (shown.size() < kHoldersShown) shown.push_back(&holder);
  }
  const auto service = std::find_if(holders.begin(), holders.end(), win32::IsModemManagerService);
  const bool modem_manager = service != holders.end();
  // The service takes the last place when it is not among the first five: with 7 holders and the
  // service seventh, the first four and the seventh are named. The count of names stays at five,
  // so "et 2 autres programmes" is still right.
  if (modem_manager && std::find(shown.begin(), shown.end(), &*service) == shown.end()) shown.back() = &*service;
  std::vector<std::string> named;
  for (const win32::PortHolderInfo* holder : shown) {
    // A process names itself: the name is outside text.
    const std::string program = holder->program.empty() ? "un programme" : OutsideText(holder->program);
    named.push_back(program + " (pid " + std::to_string(holder->pid) + ")");
  }
  std::string text = "Il est tenu par " + Joined(named, ", ");
  if (holders.size() > kHoldersShown) {
    const size_t more = holders.size() - kHoldersShown;
    text += " et " + std::to_string(more) + (more == 1 ? " autre programme" : " autres programmes");
  }
  text += ".";
  if (modem_manager)
    text += "\nModemManager examine les nouveaux ports en y cherchant un modem : arrêtez-le "
            "(sudo systemctl stop ModemManager), ou faites-lui ignorer ce périphérique par une règle udev "
            "ENV{ID_MM_DEVICE_IGNORE}=\"1\".";
  return text;
}

std::string MapFolderRemedyText(const win32::PortMapFolderInfo& folder) {
  const std::string shown = OutsideText(folder.folder);
  // The owner can restore access with chmod alone; a folder held by another account must first
  // change owner, which takes an administrator.
  if (folder.own) return "Rendez-le lisible : chmod u+rwx " + shown;
  return "Il appartient à un autre compte (uid " + std::to_string(folder.owner) +
         ") : demandez à l'administrateur de vous le rendre (sudo chown -R $USER " + shown + ").";
}
