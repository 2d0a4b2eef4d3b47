// The communications API, as the system's code sees it: serial ports named
// COM1, COM2, ... on POSIX terminals.
//
// Summary
//   CreateFileA      open a port for exclusive, synchronous use
//   CloseHandle      release it (and every lock taken on it)
//   BuildCommDCBA    fill a DCB with the defaults of a port ("COM1")
//   GetCommState     read back the settings in force (kept for the tests that
//                    show what a device keeps of them)
//   SetCommState     apply a DCB to the port
//   SetCommMask      select the events of the port (none is waited for)
//   GetCommTimeouts  read the time-outs of the port
//   SetCommTimeouts  set them
//   ClearCommError   whether the device is still there, its queues, and the
//                    line errors counted since the last call
//   ReadFile         read under the time-outs
//   WriteFile        write under the time-outs
//   GetLastError     why the last call of this thread failed
//   FormatMessageA   the system's own text for an error code
//   QueryDosDeviceA  the device that a port name stands for
//   GetFinalPathNameByHandleA  the device that an open port is
//   WinMain          the program's entry point, which main() calls
//
//   This layer's own calls, which Windows spells otherwise or not at all
//   (namespace win32, at the end of this header):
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
//   GetInternalLoopback, SetInternalLoopback
//                         the UART's own loop (Linux's TIOCM_LOOP)
//   GetLowLatency         whether the driver's low latency is on
//   PutBackFoundState     the terminal's settings and lines as the open
//                         found them
//
// Port names
//   "COMn" (any case, n >= 1, no leading zero), or a device path
//   ("/dev/ttyUSB0", a by-id name), which CreateFileA and BuildCommDCBA
//   take as Windows takes a name of its device namespace (\\.\COM10): the
//   device itself, under the same checks. Any other name is not found.
//   A symbolic link $XDG_CONFIG_HOME/<program>/ports/COMn (XDG_CONFIG_HOME
//   defaulting to ~/.config, <program> given by SetProgramName) names the
//   device; without one, or before the program is named, COMn is
//   /dev/ttyS<n-1>. A dangling link is not found, a looping one cannot be
//   resolved. Nothing but a serial line (a character device of the tty
//   class) is opened, and nothing is ever created or written at a port's
//   path. Not serial lines (ERROR_NOT_SUPPORTED): the operator's terminal
//   /dev/tty, /dev/console, the virtual consoles /dev/tty0..63, /dev/ptmx
//   and pseudo-terminal masters. A serial line that the system uses as its
//   console (/sys/class/tty/console/active) is ERROR_DEVICE_IN_USE.
//   Pseudo-terminal slaves are accepted: they are virtual cables.
//
// CreateFileA
//   Takes only what a serial port takes: GENERIC_READ | GENERIC_WRITE, share
//   mode 0, OPEN_EXISTING, flags 0 (synchronous); anything else is
//   ERROR_INVALID_PARAMETER. The port is opened in raw mode: 8 data bits, no
//   parity, the terminal's speed and stop bits until SetCommState, no echo
//   or translation, carrier ignored (CLOCAL | CREAD).
//
// Exclusive use
//   Share mode 0 means nobody else may use the port while we hold it,
//   whichever convention the other program follows: a held flock(2), a live
//   UUCP lock file LCK..<device> in /run/lock (the system's lock directory,
//   never /tmp), or TIOCEXCL make the port busy (ERROR_SHARING_VIOLATION).
//   Holding a port we take all three ourselves (the lock file where the
//   directory lets us write it), and CloseHandle gives them all back, as
//   does the end of the process for a port still open then. The lock file
//   is named as minicom names it: LCK..pts_3 for /dev/pts/3, with our pid as
//   10 ASCII digits and a newline. Only a regular file with a live pid is a
//   lock: one whose pid is dead is replaced, and anything else of that name
//   is left alone without making the port busy (see uucp_lock.h).
//
// Line settings (BuildCommDCBA, SetCommState, GetCommState)
//   BuildCommDCBA takes a port name alone, "COMn" with an optional ':' (the
//   form the system uses; MODE's settings after the name are refused): it
//   switches XON/XOFF, CTS/DSR flow and DSR sensitivity off and DTR/RTS on
//   (XonChar 0x11, XoffChar 0x13) and leaves the line settings as they were.
//   SetCommState refuses (ERROR_INVALID_PARAMETER, nothing applied) what
//   termios cannot express: a baud rate that is no termios speed, ByteSize
//   outside 5-8, ONE5STOPBITS, Parity above SPACEPARITY, XonChar == XoffChar
//   with XON/XOFF on, fOutxDsrFlow, fDsrSensitivity, DTR_CONTROL_HANDSHAKE,
//   RTS_CONTROL_TOGGLE, fNull, fErrorChar. A device without modem lines (a
//   pseudo-terminal) ignores the DTR and RTS requests. GetCommState gives
//   the settings in force: a pseudo-terminal keeps speed, stop bits and
//   XON/XOFF but drops parity and data bits.
//
// Time-outs (COMMTIMEOUTS), all in milliseconds, with MAXDWORD = 0xFFFFFFFF
//   ReadFile: total = ReadTotalTimeoutMultiplier * bytes asked +
//   ReadTotalTimeoutConstant, counted from the call (0 and 0: no total
//   limit); ReadIntervalTimeout limits the gap between two bytes once one
//   has come (0: no limit). ReadIntervalTimeout MAXDWORD with both total
//   members 0 returns at once with what is waiting; with the multiplier
//   MAXDWORD too and a constant between 0 and MAXDWORD it waits up to the
//   constant for the first byte and returns as soon as one is there. A read
//   ended by a time-out succeeds with the bytes that came. Bytes not read
//   stay queued for the next read.
//   WriteFile: total = WriteTotalTimeoutMultiplier * bytes +
//   WriteTotalTimeoutConstant (0 and 0: none); a write ended by its time-out
//   (output held back by XOFF, say) succeeds with the count of bytes that
//   left. Under a total time-out the write returns once the device has sent
//   the bytes, not merely queued them; what it still holds at the time-out
//   is discarded. Without a total time-out a write returns once the bytes
//   are handed to the device, and a held-back one waits until the output
//   is released.
//   A hang-up or an I/O error ends either call at once with FALSE and the
//   count of bytes moved so far. A freshly opened port has every time-out 0.
//   The count is set to 0 first, whatever happens; no OVERLAPPED record is
//   taken.
//
// ClearCommError
//   On a port whose device went away (a USB adapter pulled out, a
//   pseudo-terminal whose far end closed: the terminal is hung up) it
//   fails with ERROR_BAD_UNIT and moves nothing; else lpStat, when given,
//   holds the bytes waiting to be read (cbInQue) and not yet sent
//   (cbOutQue), the hold flags 0.
//   *lpErrors gets the line errors that the driver counted since the last
//   call on this handle (since the open for the first), which the call then
//   forgets: CE_FRAME (a character without its stop bit), CE_RXPARITY,
//   CE_OVERRUN (the UART's own buffer was full), CE_RXOVER (the driver's
//   buffer was full) and CE_BREAK (the line held at space longer than a
//   character). This layer also says how many of each, in lpCounts when
//   given; counted is false, and every count and flag 0, where the driver
//   keeps no counts (a pseudo-terminal, some USB adapters). A failed call
//   gives no errors.
//
// Low latency
//   CreateFileA asks the driver for low latency (ASYNC_LOW_LATENCY: ftdi_sio
//   then hands over what comes in after 1 ms instead of 16); CloseHandle,
//   and the end of the process, put back what was there. A driver that
//   ignores or refuses it is used as it is.
//
// Errors (GetLastError)
//   ERROR_FILE_NOT_FOUND        no such port or device
//   ERROR_ACCESS_DENIED         the device exists but we may not open it
//   ERROR_SHARING_VIOLATION     another program holds the port
//   ERROR_NOT_SUPPORTED         the device is not a serial port (not a tty)
//   ERROR_FILE_EXISTS           the port map holds something else than our link
//   ERROR_ALREADY_EXISTS        another run changed the port map's entry just now
//   ERROR_CANT_RESOLVE_FILENAME the port's link loops
//   ERROR_DEVICE_IN_USE         the device is the system's console
//   ERROR_INVALID_HANDLE        the handle is none or not a port
//   ERROR_INVALID_PARAMETER     a DCB or definition that cannot be applied
//   ERROR_INSUFFICIENT_BUFFER   a text does not fit the buffer given
//   ERROR_BAD_UNIT              the device went away (hang-up)
//   ERROR_GEN_FAILURE           any other I/O error
//   FormatMessageA gives the system's own text (strerror) for the errno
//   behind the process's last failure with the code asked, whatever failed
//   since, and a generic English line for a code that no failure gave yet.
//   Asked for French (MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH)), it gives
//   the layer's own French words for both, the same whatever the locale;
//   strerror in a French locale (else the C one) only for an errno that
//   they lack.
#pragma once

#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using HANDLE = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPDWORD = DWORD*;
using HINSTANCE = void*;

#define WINAPI

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;
constexpr DWORD MAXDWORD = 0xFFFFFFFFu;
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

// CreateFileA
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD OPEN_EXISTING = 3;
struct SECURITY_ATTRIBUTES;
struct OVERLAPPED;

// DCB
constexpr BYTE NOPARITY = 0, ODDPARITY = 1, EVENPARITY = 2, MARKPARITY = 3, SPACEPARITY = 4;
constexpr BYTE ONESTOPBIT = 0, ONE5STOPBITS = 1, TWOSTOPBITS = 2;
constexpr DWORD DTR_CONTROL_DISABLE = 0, DTR_CONTROL_ENABLE = 1, DTR_CONTROL_HANDSHAKE = 2;
constexpr DWORD RTS_CONTROL_DISABLE = 0, RTS_CONTROL_ENABLE = 1, RTS_CONTROL_HANDSHAKE = 2, RTS_CONTROL_TOGGLE = 3;
constexpr DWORD CBR_1200 = 1200, CBR_2400 = 2400, CBR_4800 = 4800, CBR_9600 = 9600;

struct DCB {
  DWORD DCBlength;
  DWORD BaudRate;
  DWORD fBinary : 1;
  DWORD fParity : 1;
  DWORD fOutxCtsFlow : 1;
  DWORD fOutxDsrFlow : 1;
  DWORD fDtrControl : 2;
  DWORD fDsrSensitivity : 1;
  DWORD fTXContinueOnXoff : 1;
  DWORD fOutX : 1;
  DWORD fInX : 1;
  DWORD fErrorChar : 1;
  DWORD fNull : 1;
  DWORD fRtsControl : 2;
  DWORD fAbortOnError : 1;
  DWORD fDummy2 : 17;
  WORD wReserved;
  WORD XonLim;
  WORD XoffLim;
  BYTE ByteSize;
  BYTE Parity;
  BYTE StopBits;
  char XonChar;
  char XoffChar;
  char ErrorChar;
  char EofChar;
  char EvtChar;
  WORD wReserved1;
};
using LPDCB = DCB*;

struct COMMTIMEOUTS {
  DWORD ReadIntervalTimeout;
  DWORD ReadTotalTimeoutMultiplier;
  DWORD ReadTotalTimeoutConstant;
  DWORD WriteTotalTimeoutMultiplier;
  DWORD WriteTotalTimeoutConstant;
};
using LPCOMMTIMEOUTS = COMMTIMEOUTS*;

struct COMSTAT {
  DWORD fCtsHold : 1;
  DWORD fDsrHold : 1;
  DWORD fRlsdHold : 1;
  DWORD fXoffHold : 1;
  DWORD fXoffSent : 1;
  DWORD fEof : 1;
  DWORD fTxim : 1;
  DWORD fReserved : 25;
  DWORD cbInQue;
  DWORD cbOutQue;
};
using LPCOMSTAT = COMSTAT*;

// SetCommMask
constexpr DWORD EV_RXFLAG = 0x0002;

// ClearCommError
constexpr DWORD CE_RXOVER = 0x0001, CE_OVERRUN = 0x0002, CE_RXPARITY = 0x0004, CE_FRAME = 0x0008, CE_BREAK = 0x0010;
namespace win32 {
// How many of each line error ClearCommError found, where the driver counts them.
struct LineErrorCounts {
  bool counted = false;  // the driver keeps counts; none are known otherwise
  DWORD frame = 0;       // CE_FRAME
  DWORD parity = 0;      // CE_RXPARITY
  DWORD overrun = 0;     // CE_OVERRUN
  DWORD rx_over = 0;     // CE_RXOVER
  DWORD breaks = 0;      // CE_BREAK
};
}  // namespace win32

// GetLastError
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_BAD_UNIT = 20;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_CANT_RESOLVE_FILENAME = 1921;
constexpr DWORD ERROR_DEVICE_IN_USE = 2404;

// FormatMessageA
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr WORD LANG_NEUTRAL = 0x00;
constexpr WORD LANG_FRENCH = 0x0c;
constexpr WORD SUBLANG_DEFAULT = 0x01;
constexpr WORD SUBLANG_FRENCH = 0x01;
constexpr WORD MAKELANGID(WORD primary, WORD sub) { return static_cast<WORD>((sub << 10) | primary); }
constexpr WORD PRIMARYLANGID(WORD language) { return static_cast<WORD>(language & 0x3ff); }

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          SECURITY_ATTRIBUTES* lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
BOOL WINAPI CloseHandle(HANDLE hObject);

BOOL WINAPI BuildCommDCBA(LPCSTR lpDef, LPDCB lpDCB);
BOOL WINAPI GetCommState(HANDLE hFile, LPDCB lpDCB);
BOOL WINAPI SetCommState(HANDLE hFile, LPDCB lpDCB);
BOOL WINAPI SetCommMask(HANDLE hFile, DWORD dwEvtMask);
BOOL WINAPI GetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts);
BOOL WINAPI SetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts);
BOOL WINAPI ClearCommError(HANDLE hFile, LPDWORD lpErrors, LPCOMSTAT lpStat,
                           win32::LineErrorCounts* lpCounts = nullptr);

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     OVERLAPPED* lpOverlapped);
BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      OVERLAPPED* lpOverlapped);

DWORD WINAPI GetLastError();
// Writes the system's text for dwMessageId, NUL-terminated, into lpBuffer
// (nSize bytes) and returns its length, 0 when there is none.
DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPSTR lpBuffer,
                            DWORD nSize, void* Arguments);
// Writes the device path that lpDeviceName ("COM1") stands for, followed by
// two NULs, into lpTargetPath; returns the count of bytes stored, 0 on
// failure (a name that is not a port, a buffer too small).
DWORD WINAPI QueryDosDeviceA(LPCSTR lpDeviceName, LPSTR lpTargetPath, DWORD ucchMax);
// Writes the device that hFile was opened on ("/dev/pts/3"), as it was at
// the open whatever the port map says since, NUL-terminated, into
// lpszFilePath; returns its length. When cchFilePath is too small, returns
// the size needed (with the NUL) and stores nothing; 0 on failure (not an
// open port). dwFlags must be 0.
DWORD WINAPI GetFinalPathNameByHandleA(HANDLE hFile, LPSTR lpszFilePath, DWORD cchFilePath, DWORD dwFlags);

// Defined by the program; main() calls it with the program's own instance,
// no previous instance, an empty command line and SW_SHOWNORMAL.
constexpr int SW_SHOWNORMAL = 1;
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

// ---------------------------------------------------------------------------
// This layer's own calls: Linux keeps no registry of ports, so what Windows
// would find in its device manager is read from sysfs and /proc here.
// Nothing below opens or probes a device.
#include <functional>
#include <optional>
#include <string>
#include <vector>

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
//   of another user show only through a lock; none may show at all.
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
class PortMapTurn {
 public:
  explicit PortMapTurn(const std::function<void()>& while_waiting = {});
  ~PortMapTurn();
  PortMapTurn(const PortMapTurn&) = delete;
  PortMapTurn& operator=(const PortMapTurn&) = delete;
  bool Held() const { return held_; }
  DWORD Error() const { return error_; }

 private:
  bool held_ = false;
  DWORD error_ = ERROR_SUCCESS;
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

// Linux extensions on an open port, which Windows leaves to each driver's
// own control codes.

// GetInternalLoopback, SetInternalLoopback
//   The UART's internal loop (the LOOP bit of its modem control register,
//   TIOCM_LOOP 0x8000 in the kernel's headers, which glibc's lack): what the
//   port sends comes back to its own receiver, DTR as DSR and RTS as CTS,
//   and nothing reaches the connector. Offered by the 8250/16550 family
//   (ttyS, the serial driver) and by the other serial-core UART drivers
//   that honour the bit (amba-pl011 does); a serial-core driver that
//   ignores it still reads it back set, so only the data that comes back
//   shows the loop. Not offered (ERROR_NOT_SUPPORTED) by USB adapters
//   (ftdi_sio, cp210x, pl2303, ch341, cdc_acm keep only DTR and RTS of the
//   request) nor by pseudo-terminals. A loop turned on here is turned off
//   again by CloseHandle, and by the end of the process for a port still
//   open then.
BOOL GetInternalLoopback(HANDLE port, BOOL* on);
BOOL SetInternalLoopback(HANDLE port, BOOL on);

// GetLowLatency: whether the driver hands over what comes in at once
//   (ASYNC_LOW_LATENCY, which CreateFileA asks for); ERROR_NOT_SUPPORTED
//   where the device has no serial flags (a pseudo-terminal, cdc_acm).
BOOL GetLowLatency(HANDLE port, BOOL* on);

// PutBackFoundState
//   The terminal's settings (termios: speed, framing, flow control, and the
//   modes that the open made raw) and its DTR and RTS as CreateFileA found
//   them, and the internal loop off if it was turned on here: what a
//   program that only tries a port leaves behind. The output still queued
//   is dropped. The low latency flag goes back at CloseHandle.
BOOL PutBackFoundState(HANDLE port);

}  // namespace win32
