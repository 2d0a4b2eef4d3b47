/*
 * Words in French what stands in the way of a port and what the operator can do: why an open
 * failed, who holds the device, which devices are present and where a port leads. OpenFailureText
 * takes the longest path: it picks a reason from the error code, adds the system's own words, then
 * the devices present or the holders. CheckSerialDevice reports its reason through GetLastError,
 * which has to be read before another call can change it. The code keeps no state of its own
 * between calls.
 */
#include "port_map/port_words.h"

#include <algorithm>
#include <optional>

#include "port_map/device_words.h"
#include "shown_text/outside_text.h"
#include "port_map/ports_given.h"

namespace {

// Where the port map lives, as the operator would look for it.
#define PORT_MAP_FOLDER "le dossier testrs232/ports de votre configuration (~/.config par défaut)"

// The pointer leads into present and holds only while that vector is unchanged; null when no entry
// has exactly this path.
const DevicePresent* Find(const std::string& device, const std::vector<DevicePresent>& present) {
  const auto found =
      std::find_if(present.begin(), present.end(), [&](const DevicePresent& d) { return d.info.device == device; });
  return found == present.end() ? nullptr : &*found;
}

// Where a port's link leads no device can be opened.
const char* NoSerialPortText(DWORD error) {
  return error == ERROR_CANT_RESOLVE_FILENAME ? "le lien forme une boucle" : "aucun port série à cet emplacement";
}

// Starts with a comma because it is appended straight to a device's description.
constexpr char kAccessRefused[] = ", accès refusé (groupe « dialout »)";

// Past these, a message would outgrow the screen: the rest is counted.
constexpr size_t kHoldersShown = 5;
constexpr size_t kDevicesShown = 8;

// A lock file denies the port to everyone, whoever wrote it and whatever
// runs under the pid it holds: which file, and whose.
std::string LockFileText(const std::vector<win32::PortHolderInfo>& holders) {
  // Only the first holder with a known lock file path is told. The text brings its own line break
  // and is empty when there is none, so HoldersText appends it without a test.
  for (const win32::PortHolderInfo& holder : holders) {
    if (!holder.lock_file || holder.lock_file_path.empty()) continue;
    return "\nSon fichier de verrou " + OutsideText(holder.lock_file_path) + " appartient à " +
           (holder.lock_file_owner.empty() ? std::string("un compte inconnu") : OutsideText(holder.lock_file_owner)) +
           " ; seul ce compte ou root peut le retirer.";
  }
  return {};
}
}  // namespace

// The result starts with a space and stands in brackets, ready to follow a sentence. It is empty
// when FormatMessageA returns 0, and the sentence before it then stands alone.
std::string SystemReasonText(DWORD error) {
  char text[512];
  // In French whatever the locale: the window's words and the command's.
  if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                     MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH), text, sizeof text, nullptr) == 0)
    return {};
  return std::string(" [") + text + "]";
}

// Only the port in use reads `again`, the words that end its advice: "réessayez" gives "Quittez ce
// programme, puis réessayez." It must not be null there.
std::string OpenReasonText(DWORD error, const char* again) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return "aucun périphérique n'existe à cet emplacement. Vérifiez le câble ou l'adaptateur USB, "
             "ou le lien du port dans " PORT_MAP_FOLDER ".";
    case ERROR_ACCESS_DENIED:
      return "accès refusé. Pour utiliser les ports série, ajoutez votre compte au groupe « dialout » "
             "(sudo adduser $USER dialout), puis fermez et rouvrez votre session.";
    case ERROR_SHARING_VIOLATION:
      return std::string("le port est déjà utilisé par un autre programme. Quittez ce programme, puis ") + again + ".";
    case ERROR_NOT_SUPPORTED: return "ce périphérique n'est pas un port série.";
    case ERROR_DEVICE_IN_USE:
      return "ce port série est la console du système, qui y écrit ses messages ; il n'est pas ouvert. "
             "Choisissez un autre port, ou retirez-le de la console du système.";
    case ERROR_CANT_RESOLVE_FILENAME: return "le lien du port forme une boucle ; corrigez-le dans " PORT_MAP_FOLDER ".";
    default: return "erreur du système.";
  }
}

std::string AccessDeniedText(const std::string& device) {
  const win32::DeviceGroupInfo group = win32::FindDeviceGroup(device);
  // The advice to renew the session fits only when the group is known, may use the device, has the
  // account as a member and is not yet in this session. In the other cases the general words about
  // access serve.
  if (group.group.empty() || !group.group_may_use || !group.account_member || group.session_member)
    return OpenReasonText(ERROR_ACCESS_DENIED);
  return "accès refusé. Votre compte fait déjà partie du groupe « " + OutsideText(group.group) +
         " », mais cette session ne l'a pas encore : fermez votre session et rouvrez-la, ou tapez newgrp " +
         OutsideText(group.group) + " dans un terminal et lancez le programme depuis ce terminal.";
}

std::string DeviceLine(const DevicePresent& device) {
  std::string line = OutsideText(device.info.device) + " : " + DeviceWhat(device.info);
  if (!device.info.by_id.empty()) line += ", alias " + OutsideText(device.info.by_id);
  std::vector<std::string> ports;
  for (unsigned n : device.ports) ports.push_back(win32::PortName(n));
  if (!ports.empty()) line += " ; déjà " + Joined(ports);
  return line;
}

// `except` is the port the message is about, kept out of its own alternatives. The window's ports
// come first in rising order, then the mapped ones beyond them; DevicesPresentText relies on this
// when it takes the front.
std::vector<unsigned> PortsLeadingToADevice(unsigned except) {
  std::vector<unsigned> numbers;
  for (unsigned n = kFirstPort; n <= kLastPort; ++n) numbers.push_back(n);
  for (unsigned n : win32::MappedPorts()) {
    // The loop above has already put the window's range in; adding a mapped port from that range
    // again would name it twice.
    if (n > kLastPort) numbers.push_back(n);
  }
  std::vector<unsigned> leading;
  for (unsigned n : numbers) {
    const win32::PortMapEntryInfo entry = win32::DescribePortMapEntry(n);
    if (n == except || entry.device.empty()) continue;
    // One we may not open yet is still a device there; the console is not
    // one to choose.
    if (win32::CheckSerialDevice(entry.device) || GetLastError() == ERROR_ACCESS_DENIED) leading.push_back(n);
  }
  return leading;
}

// Gives one of two answers. With no device listed it names other ports that still lead to one;
// otherwise it lists the devices and, unless `port` is a path, ends with a testrs232-ports command
// for that port.
std::string DevicesPresentText(const std::string& port, const std::vector<DevicePresent>& devices) {
  if (devices.empty()) {
    // A pseudo-terminal or a device mapped by hand is not in the list of
    // devices present, and yet is there.
    const std::optional<unsigned> number = win32::PortNumber(port.c_str());
    // When the text is not a port's name, 0 is passed as the port to leave out.
    const std::vector<unsigned> leading = PortsLeadingToADevice(number ? *number : 0);
    if (leading.empty())
      return "Aucun port série n'est présent sur cette machine : branchez l'adaptateur USB ou le câble série.";
    std::vector<std::string> names;
    for (unsigned n : leading) {
      // Ports beyond kLastPort stay out of names, so names can be empty although leading is not.
      // The branches below tell these cases apart.
      if (n <= kLastPort) names.push_back(win32::PortName(n));
    }
    if (names.empty() && !port.empty() && port[0] == '/')
      return "Aucun port série n'est présent sur cette machine : branchez l'adaptateur USB ou le câble série.";
    if (names.empty()) {
      // Only beyond the window's ports, which it cannot choose.
      const std::string further = win32::PortName(leading.front());
      // leading is not empty here, so front() is valid. The command shown maps the wanted port to
      // the device that this further port already leads to.
      return "Aucun autre port série n'est présent sur cette machine ; " + further +
             " mène à un périphérique, mais la fenêtre n'offre que " + win32::PortName(kFirstPort) + " à " +
             win32::PortName(kLastPort) + ". Pour que " + port + " y mène : testrs232-ports " + port + " " +
             OutsideText(win32::DescribePortMapEntry(leading.front()).device);
    }
    // The last name is taken off to stand after "et": three names read "A, B et C mènent chacun",
    // while a single one leaves names empty and takes the singular sentence.
    const std::string last = names.back();
    names.pop_back();
    return "Aucun autre port série n'est présent sur cette machine ; " +
           (names.empty()
                ? last + " mène à un périphérique : choisissez-le."
                : Joined(names) + " et " + last + " mènent chacun à un périphérique : choisissez l'un d'eux.");
  }
  // The text ends with a line break after the list. The command that follows needs it, and the
  // path case cuts it off again.
  std::string text = devices.size() == 1 ? "Port série présent :\n" : "Ports série présents :\n";
  for (size_t i = 0; i < devices.size() && i < kDevicesShown; ++i) text += "    " + DeviceLine(devices[i]) + "\n";
  // Ten devices give eight lines and then "… et 2 autres".
  if (devices.size() > kDevicesShown)
    text += "    … et " + std::to_string(devices.size() - kDevicesShown) + " autres (testrs232-ports les liste tous)\n";
  // A device path is no port of the map: the list is what helps.
  if (!port.empty() && port[0] == '/') return text.substr(0, text.size() - 1);
  // The example is a device that no port leads to yet, where there is one,
  // an adapter left over first.
  const DevicePresent* example = &devices.front();
  // The first pass accepts an unmapped device that is not a UART line, the second any unmapped
  // one. If every device already has a port, the example stays the first of the list.
  for (const bool adapters_only : {true, false}) {
    const auto unmapped = std::find_if(devices.begin(), devices.end(), [&](const DevicePresent& device) {
      return device.ports.empty() && (!adapters_only || !win32::IsUartLine(device.info.name));
    });
    if (unmapped != devices.end()) {
      example = &*unmapped;
      break;
    }
  }
  text += "Pour que " + port + (devices.size() == 1 ? " y mène : " : " mène à l'un d'eux, par exemple : ") +
          "testrs232-ports " + port + " " + OutsideText(LastingName(example->info, devices));
  return text;
}

namespace {
std::string ModemManagerRemedyText() {
  return "ModemManager examine les nouveaux ports en y cherchant un modem : arrêtez-le "
         "(sudo systemctl stop ModemManager), ou faites-lui ignorer ce périphérique par une règle udev "
         "ENV{ID_MM_DEVICE_IGNORE}=\"1\".";
}
}  // namespace

// An empty list does not mean that the port is free: the text then offers a likely holder,
// ModemManager if its service runs, else another user's program.
std::string HoldersText(const std::vector<win32::PortHolderInfo>& holders) {
  if (holders.empty() && win32::ModemManagerServiceRunning())
    return "Aucun programme visible ne le tient ; ModemManager, qui tourne sur cette machine, le tient peut-être. " +
           ModemManagerRemedyText();
  if (holders.empty()) return "Aucun programme visible ne le tient : c'est sans doute celui d'un autre utilisateur.";
  // The first few by pid; the ModemManager service among them, as its
  // remedy follows.
  std::vector<const win32::PortHolderInfo*> shown;
  // shown keeps pointers into holders, in the caller's order, so holders must not change until the
  // text is built.
  for (const win32::PortHolderInfo& holder : holders) {
    if (shown.size() < kHoldersShown) shown.push_back(&holder);
  }
  const auto service = std::find_if(holders.begin(), holders.end(), win32::IsModemManagerService);
  const bool modem_manager = service != holders.end();
  // Reached with a service missing from shown only when shown is full, so back() exists. With
  // seven holders and the service sixth, the first four and the service are named, and "et 2
  // autres programmes" still adds up.
  if (modem_manager && std::find(shown.begin(), shown.end(), &*service) == shown.end()) shown.back() = &*service;
  std::vector<std::string> named;
  for (const win32::PortHolderInfo* holder : shown) {
    // A process names itself: the name is outside text.
    const std::string program = holder->program.empty() ? "un programme" : OutsideText(holder->program);
    named.push_back(program + " (pid " + std::to_string(holder->pid) + ")");
  }
  std::string text = "Il est tenu par " + Joined(named);
  if (holders.size() > kHoldersShown) {
    const size_t more = holders.size() - kHoldersShown;
    text += " et " + std::to_string(more) + (more == 1 ? " autre programme" : " autres programmes");
  }
  text += ".";
  text += LockFileText(holders);
  if (modem_manager) text += "\n" + ModemManagerRemedyText();
  return text;
}

std::string MapFolderRemedyText(const win32::PortMapFolderInfo& folder) {
  const std::string shown = OutsideText(folder.folder);
  // chmod works only for the owner or root, so a folder of another account gets the chown advice
  // instead.
  if (folder.own) return "Rendez-le lisible : chmod u+rwx " + shown;
  return "Il appartient à un autre compte (uid " + std::to_string(folder.owner) +
         ") : demandez à l'administrateur de vous le rendre (sudo chown -R $USER " + shown + ").";
}

std::string WhatIsThere(const std::string& device, const std::vector<DevicePresent>& present) {
  const BOOL usable = win32::CheckSerialDevice(device);
  // The error is read right after the check and only when it failed: Find and the wording come
  // later and cannot disturb it, and a success leaves no old code to be mistaken for a failure.
  const DWORD error = usable ? ERROR_SUCCESS : GetLastError();
  std::string what;
  if (const DevicePresent* found = Find(device, present)) {
    what = DeviceWhat(found->info);
  } else if (device.compare(0, 9, "/dev/pts/") == 0) {
    what = "pseudo-terminal";
  } else {
    what = "terminal";
  }
  // The description chosen above is used only for a usable device and for one whose access is
  // refused; the other codes replace it altogether.
  switch (error) {
    case ERROR_SUCCESS: return what;
    case ERROR_ACCESS_DENIED: return what + kAccessRefused;
    case ERROR_NOT_SUPPORTED: return "pas un port série";
    case ERROR_DEVICE_IN_USE: return "la console du système, que la fenêtre n'ouvre pas";
    default: return NoSerialPortText(error);
  }
}

// `given` may be null. When there is a record, it takes precedence over the link's error, since
// the adapter's name tells the operator what to plug back in.
std::string LeadsNowhereText(const win32::PortMapEntryInfo& entry, const PortGiven* given) {
  if (given != nullptr) return "gardé pour " + OutsideText(given->adapter) + ", débranché";
  return NoSerialPortText(entry.error);
}

std::string NotOurLinkText(const win32::PortMapEntryInfo& entry) {
  return OutsideText(entry.entry) + " n'est pas un lien de testrs232-ports";
}

std::string PortHint(unsigned number, const PortsResolved& resolved) {
  const win32::PortMapEntryInfo entry = win32::DescribePortMapEntry(number);
  // A foreign entry ends here, before its link or device is described or any record is looked up.
  if (entry.kind == win32::PortMapEntryInfo::kForeign)
    return NotOurLinkText(entry) + " : ce port ne mène à aucun port série.";
  const PortGiven* given = resolved.GivenAt(number);
  std::string where = entry.kind == win32::PortMapEntryInfo::kDefault ? OutsideText(entry.device) + " (par défaut)"
                                                                      : OutsideText(entry.link);
  // The device is added only when the link's text is not already its path: a link through an alias
  // reads "alias (/dev/ttyUSB0)", one straight to /dev/ttyUSB0 names it once.
  if (entry.kind == win32::PortMapEntryInfo::kLink && !entry.device.empty() && entry.device != entry.link)
    where += " (" + OutsideText(entry.device) + ")";
  std::string what;
  if (entry.device.empty()) {
    what = LeadsNowhereText(entry, given);
  } else if (const DevicePresent* found = Find(entry.device, resolved.present)) {
    what = DeviceShortWhat(found->info);
    // The short description says nothing about access, so it is asked here; other failures leave
    // the words as they are. WhatIsThere, in the branch below, makes its own check.
    if (!win32::CheckSerialDevice(entry.device) && GetLastError() == ERROR_ACCESS_DENIED) what += kAccessRefused;
  } else {
    what = WhatIsThere(entry.device, resolved.present);
  }
  std::string hint = "Mène à " + where + " : " + what + ".";
  if (given != nullptr) hint += " Port donné de lui-même à cet adaptateur.";
  return hint;
}

// A path is its own device and comes back unchanged, without a look at the map. For a port name,
// an empty result means that QueryDosDeviceA gave no device.
std::string DeviceOfPort(const char* port) {
  if (port != nullptr && port[0] == '/') return port;
  char device[4096];
  return QueryDosDeviceA(port, device, sizeof device) == 0 ? std::string() : std::string(device);
}

std::string PortAndDeviceText(const char* port) {
  const std::string device = DeviceOfPort(port);
  // For a path both names are equal, and showing the device as well would print it twice.
  if (device.empty() || device == port) return OutsideText(port);
  return OutsideText(port) + " (" + OutsideText(device) + ")";
}

namespace {
// Access refused may mean a group joined since this session began.
std::string OpenReason(const char* port, DWORD error, const char* again) {
  // device stays empty for every other error, and also when a refused port yields no device; both
  // get the general reason, as AccessDeniedText needs a device whose group it can look up.
  const std::string device = error == ERROR_ACCESS_DENIED ? DeviceOfPort(port) : std::string();
  return device.empty() ? OpenReasonText(error, again) : AccessDeniedText(device);
}
}  // namespace

// port must not be null: its first character tells a device path from a port name.
std::string OpenFailureText(const char* port, DWORD error, const char* again) {
  // An unreadable map hides every link: the device is not the matter.
  if (error == ERROR_ACCESS_DENIED && port[0] != '/') {
    const win32::PortMapFolderInfo folder = win32::DescribePortMapFolder();
    // When the folder can be read, the refusal is not the map's, and the message is built below
    // like that of any other error.
    if (folder.error != ERROR_SUCCESS)
      return "Impossible d'ouvrir " + OutsideText(port) + " : le dossier des ports " + OutsideText(folder.folder) +
             " ne peut pas être lu" + SystemReasonText(folder.error) + ", on ne sait donc pas où mène le port. " +
             MapFolderRemedyText(folder);
  }
  // The system's words first: they are those of the open's own errno.
  const std::string message = "Impossible d'ouvrir " + PortAndDeviceText(port) + " : " +
                              OpenReason(port, error, again) + SystemReasonText(error);
  // Where another port or device is wanted, the devices present follow; a port in use gets its
  // holders. Other codes, refused access among them, end with the message alone.
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_NOT_SUPPORTED:
    case ERROR_DEVICE_IN_USE:  // the console: another port is wanted
      return message + "\n" + DevicesPresentText(port, SerialDevicesPresent());
    case ERROR_SHARING_VIOLATION: {
      const std::string device = DeviceOfPort(port);
      // The holders are searched by device path, so without one there is nothing to add.
      if (device.empty()) return message;
      return message + "\n" + HoldersText(win32::FindPortHolders(device));
    }
    default: return message;
  }
}

// The sentence is the same for every code; only the bracketed system text at its end tells one
// error from another.
std::string SetupFailureText(const char* port, DWORD error) {
  return "Impossible de configurer " + PortAndDeviceText(port) +
         " : le périphérique refuse ces réglages. Le port n'est pas utilisé." + SystemReasonText(error);
}
