// The serial devices of this machine and the port map that names them
// COMn: what Windows would find in its device manager, which Linux does
// not keep, read from sysfs and /proc; the links and files of the port
// map; the port names. The calls of win32/win32.h open what these name;
// these fail as those do, through GetLastError. Nothing here opens or
// probes a device.
//
// Summary
//   ListSerialDevices     the serial devices present, as the kernel shows them
//   UartPresent           whether a ttyS line has a UART behind it
//   FindPortHolders       who holds a device, as far as we may see
//   IsModemManagerService whether a holder is the system's ModemManager
//   ModemManagerServiceRunning  whether that service runs at all
//   CheckSerialDevice     whether CreateFileA would take a device as a port
//   DescribePortMapEntry  where COMn leads, and by what
//   MapPort, UnmapPort    write or remove our own link COMn in the port map
//   DescribePortMapFolder whether the port map's folder can be read
//   OtherPortMapEntries   what else is in the port map's folder
//   MappedPorts           every COMn that the port map holds a link for
//   PortMapTurn           our runs' turn on the port map and its records
//   WritePrivateFile, ReadPrivateFile
//                         a file beside the port map, the owner's alone
//   PortName, PortNumber, DefaultPortDevice, DefaultPortLine
//                         "COMn" for n and back, and the device it is
//                         without a link
//   IsUartLine            whether a tty name is the kernel's UART line
//   SetProgramName        the name of the program, for its port map's folder
//   FindDeviceGroup       the group a device belongs to, for this account
//                         and for this session

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "win32/win32.h"

namespace win32 {

// Where the kernel's views are mounted; other roots serve tests that need
// devices this machine lacks.
struct DeviceRoots {
  std::string sys = "/sys";
  std::string dev = "/dev";
};

// A serial device present. USB members are empty for other buses.
struct SerialDeviceInfo {
  std::string name;          // "ttyUSB0"
  std::string device;        // "/dev/ttyUSB0"
  std::string driver;        // "ftdi_sio", "cdc_acm", "serial" (8250 on PnP)
  std::string bus;           // "usb", "pnp", "platform", "pci", ...
  std::string vendor_id;     // "0403"
  std::string product_id;    // "6001"
  std::string manufacturer;  // "FTDI"
  std::string product;       // "FT232R USB UART"
  std::string serial;        // "A12345"
  std::string by_id;         // "/dev/serial/by-id/usb-FTDI_..."; empty without udev
  std::string by_path;       // "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0"; the same
};

// ListSerialDevices
//   Every tty of /sys/class/tty with a device behind it (a driver bound to
//   hardware: UART, USB adapter, gadget), in natural order (ttyS2 before
//   ttyS10). Left out: a ttyS whose UART is absent (type or uartclk 0) and
//   the system console (/sys/class/tty/console/active), which no port
//   takes. For USB, the identity is the USB device's, above the interface
//   the tty hangs on. by_id and by_path are the /dev/serial/by-id and
//   by-path links that udev made for it, if any. An unreadable sysfs gives
//   an empty list.
std::vector<SerialDeviceInfo> ListSerialDevices(const DeviceRoots& roots = {});

// UartPresent: whether the tty name ("ttyS0") has a UART behind it, the
//   system's console included; false for a missing one, or a ttyS that the
//   serial core reserves with no UART.
bool UartPresent(const std::string& name, const DeviceRoots& roots = {});

// Someone else who holds a device open or locked.
struct PortHolderInfo {
  DWORD pid = 0;
  std::string program;          // /proc/<pid>/comm: "picocom", "ModemManager"
                                // (any process may name itself so)
  long uid = -1;                // its real user (/proc/<pid>/status); -1 when gone
  bool lock_file = false;       // its pid is in the device's live UUCP lock file
  std::string lock_file_path;   // that file ("/run/lock/LCK..ttyUSB0"), when lock_file
  std::string lock_file_owner;  // the account it belongs to ("root", or its uid), when lock_file
  bool kernel_lock = false;     // it holds a flock or POSIX lock on the device (/proc/locks)
  bool open = false;            // it has the device open (/proc/<pid>/fd)
};

// FindPortHolders
//   The processes other than ours that hold device (a path; links are
//   followed), by pid order, from what an unprivileged user may see: the
//   lock file, /proc/locks (flock and POSIX locks, matched by the device
//   node's inode) and the descriptors of the processes we may inspect. Those
//   of another user show only through a lock; none may show at all. For a
//   pseudo-terminal, the process that holds its master (the cable's far
//   end: socat, a terminal) is not one of them.
std::vector<PortHolderInfo> FindPortHolders(const std::string& device);

// IsModemManagerService
//   Whether holder is the system's ModemManager service: named so and run
//   by root. A process of another user may call itself ModemManager; it is
//   not the service, and stopping the service does not free the port.
bool IsModemManagerService(const PortHolderInfo& holder);

// ModemManagerServiceRunning
//   Whether the system's ModemManager service runs here. Its name and user
//   are for anyone to read (/proc/<pid>/status); what it holds, for root
//   alone: an ordinary user sees no holder of a port that it took with
//   O_EXCL and TIOCEXCL.
bool ModemManagerServiceRunning();

// CheckSerialDevice
//   Whether CreateFileA would take device (a path; links are followed) as
//   a serial port, by the checks it makes before opening, without opening
//   anything. FALSE with GetLastError: ERROR_FILE_NOT_FOUND (missing, or a
//   ttyS with no UART), ERROR_NOT_SUPPORTED (not a serial line),
//   ERROR_DEVICE_IN_USE (the system's console), ERROR_CANT_RESOLVE_FILENAME
//   (a looping link), ERROR_ACCESS_DENIED (a serial line that we may not
//   open).
BOOL CheckSerialDevice(const std::string& device);

// Where COMn leads.
struct PortMapEntryInfo {
  enum Kind { kDefault, kLink, kForeign };
  Kind kind = kDefault;         // no entry, our link, or something else of that name
  std::string entry;            // the entry's path in the map; empty without a home
  std::string link;             // the link's text, as it was written (kLink)
  std::string device;           // what COMn opens: the device the link resolves to,
                                // or /dev/ttyS<n-1>; empty when it leads nowhere
  DWORD error = ERROR_SUCCESS;  // why it leads nowhere (dangling, looping)
};

// DescribePortMapEntry: COMn's entry, as CreateFileA would read it now.
PortMapEntryInfo DescribePortMapEntry(unsigned number);

// MapPort
//   Makes the map's entry COMn a symbolic link to target, kept as given
//   (a by-id name stays one; a relative path is taken from the current
//   directory), replacing only a link of ours; the map's folder is made if
//   missing. The target is not checked here. Nothing is done on a check
//   made earlier: a new link is made whole under a temporary name of its
//   own (".COMn.<16 hex digits>.new", which no listing shows) or in place,
//   and takes the entry only if it is still absent or still a link, in one
//   step; a foreign file that comes meanwhile is left as it is. Our writers
//   take turns (PortMapTurn), so that runs at once end in one link; the
//   folder is made, or found and tightened to, 0700.
//   seen, when given, is the entry as the caller found it (by
//   DescribePortMapEntry): the map is changed only if it is still so.
//   FALSE with GetLastError: ERROR_FILE_EXISTS when the entry is anything
//   but a link (left as it is), ERROR_ALREADY_EXISTS when it is no longer
//   what seen says (another run changed it; left as it is),
//   ERROR_FILE_NOT_FOUND without a home, ERROR_ACCESS_DENIED,
//   ERROR_SHARING_VIOLATION when another writer keeps its turn for seconds,
//   ERROR_INVALID_PARAMETER (number 0).
BOOL MapPort(unsigned number, const std::string& target, const PortMapEntryInfo* seen = nullptr);

// UnmapPort: removes our link COMn, so that COMn is /dev/ttyS<n-1> again;
//   TRUE when there was none. Only a link is removed, in one step: it is
//   moved away under a temporary name first, and what was moved is put
//   back if it is no link. ERROR_FILE_EXISTS when the entry is anything but
//   a link (left as it is); ERROR_ALREADY_EXISTS as for MapPort.
BOOL UnmapPort(unsigned number, const PortMapEntryInfo* seen = nullptr);

// The map's folder, $XDG_CONFIG_HOME/<program>/ports; empty without a home
// or before SetProgramName.
std::string PortMapFolder();

// Whether the map's folder can be read.
struct PortMapFolderInfo {
  std::string folder;           // PortMapFolder()
  DWORD error = ERROR_SUCCESS;  // ERROR_SUCCESS when readable or absent
  long owner = -1;              // its owner's uid, when it can be seen
  bool own = false;             // owned by the user we run as
};

// DescribePortMapFolder: a folder that cannot be listed or searched
//   (mode 000, another owner's) makes every port read as absent; its
//   error (ERROR_ACCESS_DENIED, mostly) is also the thread's last, so that
//   FormatMessageA gives the system's words for it.
PortMapFolderInfo DescribePortMapFolder();

// The names in the map's folder that are not a link COMn (n >= 1) of ours,
// sorted: files and folders named COMn, and anything of another name. A
// link under a temporary name of ours (a run ended half-way) is passed
// over; anything else of such a name is listed.
std::vector<std::string> OtherPortMapEntries();

// The n of every link COMn of ours in the map, in order, whatever n.
std::vector<unsigned> MappedPorts();

// PortMapTurn
//   Our runs' turn on the port map and the files beside it, held from
//   construction to destruction: one whole resolution, a map and what it
//   changes in the records. The lock is a file of the owner's
//   (<config>/<program>/ports.lock) in a folder made 0700, and the map's
//   folder is tightened to 0700 too: no other account can take it. Taken
//   again in a process that holds it, it is held at once. Once taken, the
//   links that a run of ours killed half-way left under a temporary name
//   are removed. While another of our runs holds it, while_waiting is
//   called every 10 ms; after 5 s, or without a home, it is not held:
//   Error() is ERROR_SHARING_VIOLATION, ERROR_FILE_NOT_FOUND,
//   ERROR_ACCESS_DENIED, ...
//   What another account put in <config>/<program>, in its map's folder or
//   in the other folders of ours there (which a folder once open to others
//   lets in) is never followed or waited on: before the lock is taken, each
//   such entry is moved to <config>/<program>/set-aside, and SetAside()
//   says what was; meanwhile another account's link COMn is no entry of
//   the map, nor its ports.lock our lock. In a folder of another account's
//   (one the administrator made), that account's entries count as its own.
struct SetAsideEntry {
  std::string path;      // where it was
  std::string moved_to;  // where it is now; empty when it could not be moved
  std::string owner;     // its account, by name where the user database has one
};

class PortMapTurn {
 public:
  explicit PortMapTurn(const std::function<void()>& while_waiting = {});
  ~PortMapTurn();
  PortMapTurn(const PortMapTurn&) = delete;
  PortMapTurn& operator=(const PortMapTurn&) = delete;
  bool Held() const { return held_; }
  DWORD Error() const { return error_; }
  const std::vector<SetAsideEntry>& SetAside() const { return set_aside_; }

 private:
  bool held_ = false;
  DWORD error_ = ERROR_SUCCESS;
  std::vector<SetAsideEntry> set_aside_;
};

// The turn's lock file; empty without a home.
std::string PortMapTurnFile();

// WritePrivateFile: path holds content, or stays as it was: written under a
//   fresh name of its own (<path>.new-<16 hex digits>), 0600, synced, then
//   renamed into place; empty content removes the file. Its folder is made
//   0700 if missing. Left-overs of that fresh name (a run killed while
//   writing) are removed first, so it is called under PortMapTurn.
//   FALSE with GetLastError: ERROR_ACCESS_DENIED (a read-only folder too),
//   ERROR_GEN_FAILURE (a full disk), ...
BOOL WritePrivateFile(const std::string& path, const std::string& content);

// ReadPrivateFile: the whole of path; a file of ours found open to others
//   is closed to them. FALSE with GetLastError (ERROR_FILE_NOT_FOUND when
//   absent).
BOOL ReadPrivateFile(const std::string& path, std::string& content);

// PortName: "COMn" for n, as the port is named everywhere.
std::string PortName(unsigned number);
// PortNumber: n of "COMn" (any case, n >= 1, no leading zero); none for
//   anything else, which no call of this layer takes as a port.
std::optional<unsigned> PortNumber(const char* name);
// DefaultPortDevice: the device COMn is without a link, /dev/ttyS<n-1>.
std::string DefaultPortDevice(unsigned number);
// DefaultPortLine: that device's tty name, ttyS<n-1>.
std::string DefaultPortLine(unsigned number);
// IsUartLine: whether a tty name ("ttyS0") is one of the kernel's UART
//   lines, which a UART may or may not be behind; never an adapter's.
bool IsUartLine(const std::string& name);
// SetProgramName
//   The program's name, which the layer uses where the platform would use
//   the product's: the port map's folder ($XDG_CONFIG_HOME/<name>/ports)
//   and the temporary names beside the lock files. Set once, before the first port is named. Until then there is
//   no port map, and temporary names take the process's own name.
void SetProgramName(const std::string& name);
// The group that owns a device, as it bears on opening it.
struct DeviceGroupInfo {
  std::string group;            // "dialout"; empty when the device cannot be looked at
  bool group_may_use = false;   // the group may read and write it
  bool account_member = false;  // in the group database: primary group or member
  bool session_member = false;  // this process has it (effective or supplementary)
};

// FindDeviceGroup
//   For device (links followed) and the account this process runs as: a
//   user added to the device's group keeps the groups of the login until
//   the next one, so the database may have the membership that the
//   session lacks.
DeviceGroupInfo FindDeviceGroup(const std::string& device);

}  // namespace win32
