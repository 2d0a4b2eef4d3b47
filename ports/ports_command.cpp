/*
 * Lists, changes and resets the links through which COM ports lead to serial devices, and words
 * each outcome for the operator. Both changing commands follow one path: check that the map folder
 * can be read, take a turn on the map, describe the entry as it stands, change it against that
 * description, print the port's new line, then bring the records of automatically given ports into
 * line where needed. The listing takes its devices and given ports from a single ResolvePorts
 * result, whereas the line printed after a change looks at the devices afresh.
 */
#include "ports/ports_command.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "about/program_about.h"
#include "devices/devices.h"
#include "win32/win32.h"
#include "port_map/adapter_identity.h"
#include "shown_text/outside_text.h"
#include "port_map/port_words.h"
#include "port_map/ports_found.h"
#include "port_map/ports_given.h"
#include "port_map/records_words.h"

namespace {

using win32::PortName;

// One port of the list: where it leads, what is there, and whether it was
// given by itself.
std::string PortLine(unsigned number, const PortsResolved& resolved) {
  // Only the entry is read anew for each port; the devices present come from resolved, so the
  // lines of one listing agree on what is plugged in.
  const win32::PortMapEntryInfo entry = win32::DescribePortMapEntry(number);
  const std::string port = PortName(number);
  switch (entry.kind) {
    case win32::PortMapEntryInfo::kForeign:
      return port + " : " + NotOurLinkText(entry) + " ; laissé tel quel, " + port + " n'y mène à aucun port série";
    case win32::PortMapEntryInfo::kDefault:
      return port + " → " + OutsideText(entry.device) +
             " (par défaut) : " + WhatIsThere(entry.device, resolved.present);
    case win32::PortMapEntryInfo::kLink: break;
  }
  // Reached for links of ours only: the foreign and default cases have returned, so the mark for
  // an automatically given port never shows on them.
  const PortGiven* given = resolved.GivenAt(number);
  const std::string by_itself = given != nullptr ? " ; donné de lui-même" : "";
  std::string line = port + " → " + OutsideText(entry.link);
  if (entry.device.empty()) return line + " : " + LeadsNowhereText(entry, given) + by_itself;
  // The device is added only when the link names it differently: a link to a by-id name shows that
  // name, then ", soit /dev/ttyUSB0"; a link straight to /dev/ttyUSB0 shows it once.
  if (entry.device != entry.link) line += ", soit " + OutsideText(entry.device);
  return line + " : " + WhatIsThere(entry.device, resolved.present) + by_itself;
}

// The port's line as it is now, after a change: no port is given here.
std::string PortLineNow(unsigned number) {
  PortsResolved now;
  now.present = SerialDevicesPresent();
  return PortLine(number, now);
}

// COMn of ours beyond COM4, which the window does not offer but the map
// may hold, whatever n.
std::vector<unsigned> FurtherPorts() {
  std::vector<unsigned> further;
  for (unsigned n : win32::MappedPorts()) {
    // COM1 to COM4 are left out because ListPorts prints them in its own loop, mapped or not;
    // keeping them here would list them twice.
    if (n > kLastPort) further.push_back(n);
  }
  return further;
}

// The folder cannot be read: every port would seem to be at its default.
int FolderUnreadable(const win32::PortMapFolderInfo& folder, std::ostream& err) {
  const std::string shown = OutsideText(folder.folder);
  err << "testrs232-ports : impossible de lire le dossier des ports " << shown << SystemReasonText(folder.error)
      << " ; les ports qu'il tient ne peuvent pas être montrés ni changés.\n";
  err << MapFolderRemedyText(folder) << "\n";
  return kRefused;
}

// Another run changed COMn since this one looked: what it did stays.
void ChangedMeanwhile(unsigned number, std::ostream& err) {
  err << "testrs232-ports : " << PortName(number)
      << " vient d'être changé par un autre testrs232-ports (ou la fenêtre) ; il est laissé tel quel : "
      << PortLineNow(number) << "\nRelancez la commande pour le changer encore.\n";
}

// MapPort or UnmapPort refused to change COMn: the map is as it was. kept
// says what stays of the port ("n'est pas changé"), step what was refused
// ("d'écrire", "de retirer").
int ChangeRefused(unsigned number, DWORD error, const std::string& kept, const char* step, std::ostream& err) {
  const std::string port = PortName(number);
  // The entry is described after the refusal, to name what stands there now. The error comes in as
  // an argument, so this look at the map cannot replace it.
  const win32::PortMapEntryInfo entry = win32::DescribePortMapEntry(number);
  if (error == ERROR_ALREADY_EXISTS) {
    ChangedMeanwhile(number, err);
  } else if (error == ERROR_FILE_EXISTS) {
    // Here the entry is not a link of ours, so the operator is asked to remove it by hand; only
    // this branch uses kept, which lets a reset say that the port does not return to its default.
    err << "testrs232-ports : " << NotOurLinkText(entry) << " ; il est laissé tel quel et " << port << " " << kept
        << ". Retirez-le vous-même s'il ne sert plus.\n";
  } else {
    err << "testrs232-ports : impossible " << step << " " << OutsideText(entry.entry) << SystemReasonText(error)
        << " ; " << port << " n'est pas changé.\n";
  }
  return kRefused;
}

// Called as soon as the set-aside entries are known, before the outcome of the command, so they
// are reported even when the command is then refused. An empty list prints nothing.
void SaySetAside(const std::vector<win32::SetAsideEntry>& set_aside, std::ostream& err) {
  if (!set_aside.empty()) err << "testrs232-ports : " << SetAsideText(set_aside) << "\n";
}

// A port beyond COM4 is the map's, but the window never offers it.
std::string NotOfferedText(unsigned number, const std::string& device) {
  return PortName(number) + " n'est pas dans la fenêtre TestRS232, qui n'offre que " + PortName(kFirstPort) + " à " +
         PortName(kLastPort) + " : pour l'y choisir, donnez plutôt l'un d'eux (testrs232-ports " +
         PortName(kFirstPort) + " " + OutsideText(device) + ").";
}

// A by-id name that another adapter can take: one without a serial
// number, or with one that a twin present shares, whose by-id name udev
// gives to the one plugged last. Empty when the name is the adapter's own.
std::string SharedByIdText(unsigned number, const std::string& device) {
  // The devices are looked up again here, after the link was made, because whether a by-id name is
  // shared depends on which adapters are plugged in at this moment.
  const std::vector<DevicePresent> present = SerialDevicesPresent();
  const std::optional<win32::SerialDeviceInfo> info = DeviceNamed(device, present);
  // The warning concerns by-id names alone. A link to /dev/ttyUSB0 fails the second test and
  // yields an empty text, as does a device that is no longer present.
  if (!info || info->by_id != device || OwnsItsById(*info, present)) return {};
  std::string text = OutsideText(device) + " n'est pas à cet adaptateur seul : " +
                     (info->serial.empty() ? std::string("il n'a pas de numéro de série")
                                           : "un autre adaptateur branché a le même numéro de série (" +
                                                 OutsideText(info->serial) + ")") +
                     ", et ce nom va à l'adaptateur semblable branché le dernier, " + PortName(number) + " avec lui.";
  // With no by-path name to suggest, the only other name left is the device node, which the text
  // says lasts until the adapter is unplugged.
  if (info->by_path.empty())
    return text + " Il n'a pas d'autre nom qui dure ; " + OutsideText(info->device) +
           " ne vaut que jusqu'à ce qu'il soit débranché.";
  return text + " Le nom de sa prise USB, lui, ne mène qu'à l'adaptateur branché là : testrs232-ports " +
         PortName(number) + " " + OutsideText(info->by_path);
}

}  // namespace

// Prints in order the ports just given, COM1 to COM4, the further ports, the devices without a
// port and the foreign entries. Failing to read the folder stops it at once; a records error is
// reported but the whole list still follows.
int ListPorts(std::ostream& out, std::ostream& err) {
  if (const win32::PortMapFolderInfo folder = win32::DescribePortMapFolder(); folder.error != ERROR_SUCCESS)
    return FolderUnreadable(folder, err);
  const PortsResolved resolved = ResolvePorts();
  const std::vector<DevicePresent>& present = resolved.present;
  SaySetAside(resolved.set_aside, err);
  if (resolved.records_error != ERROR_SUCCESS)
    err << "testrs232-ports : " << RecordsRefusedText(resolved.records_error) << "\n";
  // Ports given during this very run are announced first, since their lines below would only show
  // that they were given, not that it has just happened. GivenAt may return nullptr, hence the
  // test before the adapter is read.
  for (unsigned n : resolved.given_now) {
    const PortGiven* given = resolved.GivenAt(n);
    out << PortName(n) << " est donné de lui-même à "
        << (given != nullptr ? OutsideText(given->adapter) : std::string()) << ".\n";
  }
  if (!resolved.given_now.empty()) out << "\n";
  for (unsigned n = kFirstPort; n <= kLastPort; ++n) out << PortLine(n, resolved) << "\n";
  for (unsigned n : FurtherPorts())
    out << PortLine(n, resolved) << " (la fenêtre n'offre que " << PortName(kFirstPort) << " à " << PortName(kLastPort)
        << ")\n";

  // Holds pointers into resolved.present, which stays unchanged until the function returns;
  // copying or altering that vector in between would break them.
  std::vector<const DevicePresent*> unmapped;
  for (const DevicePresent& device : present) {
    if (device.ports.empty()) unmapped.push_back(&device);
  }
  out << "\n";
  // Both must be empty before saying that no serial port exists: a port can lead to a device that
  // is missing from present, and the next branch then says that there is no other one.
  if (present.empty() && PortsLeadingToADevice().empty()) {
    out << DevicesPresentText(PortName(kFirstPort), present) << "\n";
  } else if (unmapped.empty()) {
    out << "Aucun autre port série n'est présent.\n";
  } else {
    out << (unmapped.size() == 1 ? "Port série présent sans COM :\n" : "Ports série présents sans COM :\n");
    for (const DevicePresent* device : unmapped) {
      out << "    " << DeviceLine(*device);
      // Tells why this device sits without a port: an earlier --reset keeps it from being given
      // one until it is mapped by hand.
      if (resolved.KeptOff(device->info)) out << " ; ne reçoit plus de port de lui-même (--reset)";
      out << "\n";
    }
    out << "Pour en faire un port : testrs232-ports COMn PÉRIPHÉRIQUE\n";
  }

  // COM1 to COM4 have said so on their own line.
  std::vector<std::string> others;
  for (const std::string& name : win32::OtherPortMapEntries()) {
    bool listed = false;
    // A foreign entry named COM2 was already shown by PortLine, so it is dropped here; one named
    // COM9 is kept, because FurtherPorts covers only links of ours.
    for (unsigned n = kFirstPort; n <= kLastPort; ++n) listed = listed || name == PortName(n);
    if (!listed) others.push_back(name);
  }
  std::vector<std::string> shown;
  for (const std::string& name : others) shown.push_back(OutsideText(name));
  if (!others.empty())
    out << "\nDans " << OutsideText(win32::PortMapFolder())
        << (others.size() == 1 ? ", laissé tel quel" : ", laissés tels quels")
        << " (pas un lien de testrs232-ports) : " << Joined(shown) << "\n";
  // The list is complete either way, but the status still tells a calling script that the records
  // were refused.
  return resolved.records_error == ERROR_SUCCESS ? kDone : kRefused;
}

// The folder, the turn and the device are checked before MapPort is called, so an earlier return
// has not asked for any change to the link.
int MapPortTo(unsigned number, const std::string& device, std::ostream& out, std::ostream& err) {
  const std::string port = PortName(number);
  if (const win32::PortMapFolderInfo folder = win32::DescribePortMapFolder(); folder.error != ERROR_SUCCESS)
    return FolderUnreadable(folder, err);
  // The link and the records change together, in one turn of ours.
  const win32::PortMapTurn turn;
  // Said before the turn is tested, so that entries set aside are reported even if the turn was
  // not obtained.
  SaySetAside(turn.SetAside(), err);
  if (!turn.Held()) return ChangeRefused(number, turn.Error(), "n'est pas changé", "d'écrire", err);
  // The entry as found now: the map is changed only if it is still so.
  const win32::PortMapEntryInfo seen = win32::DescribePortMapEntry(number);
  if (!win32::CheckSerialDevice(device)) {
    const DWORD error = GetLastError();
    // A denied access does not stop the mapping: the device is there and only the account lacks
    // the right to open it. The link is made, and the warning comes after it.
    if (error != ERROR_ACCESS_DENIED) {
      err << "testrs232-ports : " << port << " n'est pas changé. Impossible d'utiliser " << OutsideText(device) << " : "
          << OpenReasonText(error) << SystemReasonText(error) << "\n";
      // These three errors mean that the device itself will not do, being absent, not a serial
      // port or the system console, so the list of devices present helps to pick another. Other
      // errors get the reason alone.
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NOT_SUPPORTED || error == ERROR_DEVICE_IN_USE)
        err << DevicesPresentText(port, SerialDevicesPresent()) << "\n";
      if (number > kLastPort) err << "Et " << NotOfferedText(number, device) << "\n";
      return kRefused;
    }
  }
  // Passing seen makes the change conditional: if the entry no longer matches, another run's link
  // is kept and ChangeRefused reports what it finds there.
  if (!win32::MapPort(number, device, &seen))
    return ChangeRefused(number, GetLastError(), "n'est pas changé", "d'écrire", err);
  // Noted only once the link is made, so a refused mapping is never recorded as one made by hand.
  const DWORD records = NoteMappedByHand(number);
  out << PortLineNow(number) << "\n";
  if (records != ERROR_SUCCESS) {
    err << "testrs232-ports : " << RecordsRefusedText(records) << "\n";
    return kRefused;
  }
  // GetLastError is read only after this second check has failed, which the order of the &&
  // ensures. The result is just a warning: the port is mapped and the status stays kDone.
  if (!win32::CheckSerialDevice(device) && GetLastError() == ERROR_ACCESS_DENIED)
    out << "Attention : " << AccessDeniedText(device) << "\n";
  if (const std::string shared = SharedByIdText(number, device); !shared.empty())
    out << "Attention : " << shared << "\n";
  if (number > kLastPort) out << "Attention : " << NotOfferedText(number, device) << "\n";
  return kDone;
}

// Takes the same turn and the same conditional change as MapPortTo, but checks no device, so a
// port can be reset while its adapter is unplugged.
int ResetPort(unsigned number, std::ostream& out, std::ostream& err) {
  if (const win32::PortMapFolderInfo folder = win32::DescribePortMapFolder(); folder.error != ERROR_SUCCESS)
    return FolderUnreadable(folder, err);
  const win32::PortMapTurn turn;
  SaySetAside(turn.SetAside(), err);
  if (!turn.Held())
    return ChangeRefused(number, turn.Error(), "ne revient pas à " + win32::DefaultPortDevice(number), "de retirer",
                         err);
  const win32::PortMapEntryInfo seen = win32::DescribePortMapEntry(number);
  // Read before the link is removed, while the port can still be matched to its adapter; KeepOff
  // and the closing message need both the adapter and its target.
  const std::optional<PortGiven> given = GivenPortAt(number);
  if (!win32::UnmapPort(number, &seen))
    return ChangeRefused(number, GetLastError(), "ne revient pas à " + win32::DefaultPortDevice(number), "de retirer",
                         err);
  out << PortLineNow(number) << "\n";
  if (given) {
    // Without this note, the adapter would be present with no port and could be given one again by
    // the next listing, undoing the reset. A port mapped by hand has no given entry and skips this
    // step.
    if (const DWORD records = KeepOff(*given); records != ERROR_SUCCESS) {
      err << "testrs232-ports : " << RecordsRefusedText(records) << "\n";
      return kRefused;
    }
    out << OutsideText(given->adapter) << " ne reçoit plus de port de lui-même ; "
        << "testrs232-ports COMn " << OutsideText(given->target) << " lui en donne un.\n";
  }
  return kDone;
}

// The port range, the default devices and the exit codes are spelled out in the text, so a change
// to kFirstPort, kLastPort or the status constants must be carried over here by hand. The default
// is one less than the port number: COM3 is /dev/ttyS2.
void ShowHelp(std::ostream& out) {
  out << "Usage : testrs232-ports                      liste les ports et les périphériques série\n"
         "        testrs232-ports COMn PÉRIPHÉRIQUE    COMn mène désormais à PÉRIPHÉRIQUE\n"
         "        testrs232-ports --reset COMn         COMn revient à /dev/ttyS<n-1>\n"
         "        testrs232-ports --help               cette aide\n"
         "        testrs232-ports --version            sa version et sa licence\n"
         "\n"
         "Les ports COM1 à COM4 de la fenêtre TestRS232 mènent par défaut à /dev/ttyS0 à /dev/ttyS3.\n"
         "Pour un adaptateur USB, faites de COMn un lien vers lui, de préférence sous son nom\n"
         "/dev/serial/by-id/…, qui ne change pas d'une prise USB à l'autre :\n"
         "    testrs232-ports COM1 /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A12345-if00-port0\n"
         "Ce nom n'est qu'à lui s'il a un numéro de série qu'aucun autre adaptateur branché ne partage ;\n"
         "sinon, prenez celui de sa prise, /dev/serial/by-path/… (la commande le signale).\n"
         "PÉRIPHÉRIQUE doit être un port série (les mêmes contrôles que le bouton « OK » de la fenêtre) ;\n"
         "un nom sans « / » est pris dans /dev (ttyUSB0 : /dev/ttyUSB0).\n"
         "Les liens sont rangés dans $XDG_CONFIG_HOME/testrs232/ports (~/.config/testrs232/ports par\n"
         "défaut) ; testrs232-ports n'y touche qu'à ses propres liens COMn.\n"
         "\n"
         "Un adaptateur branché qu'aucun port ne désigne reçoit de lui-même le premier port libre\n"
         "(sans lien, et sans UART derrière son /dev/ttyS) quand la fenêtre démarre, à chaque « OK »\n"
         "et quand testrs232-ports est lancé seul ; il le garde, débranché ou non. Un lien fait à la\n"
         "main n'est jamais remplacé. Après --reset d'un tel port, l'adaptateur n'en reçoit plus de\n"
         "lui-même tant qu'il n'est pas donné à la main à un port ; c'est noté dans le fichier\n"
         "automatic-ports à côté du dossier des liens.\n"
         "\n"
         "Code de sortie : 0 fait, 1 refusé (rien n'est changé), 2 mauvais usage.\n"
         "\n"
      << kLicenceNotice;
}
