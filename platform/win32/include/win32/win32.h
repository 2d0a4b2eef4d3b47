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
//   SetCommMask      select the events of the port that WaitCommEvent waits for
//   GetCommMask      the events selected
//   WaitCommEvent    wait for a change of a modem input line
//   GetCommModemStatus  the modem input lines (CTS, DSR, RI, DCD) now
//   EscapeCommFunction  raise or drop DTR and RTS, hold a break, hold output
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
//   The devices present, who holds them, the port map and the port names
//   that CreateFileA reads: devices/devices.h.
//
//   Linux's own, on an open port (namespace win32, at the end):
//   GetInternalLoopback, SetInternalLoopback
//                         the UART's own loop (TIOCM_LOOP)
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
// Modem lines (GetCommModemStatus, EscapeCommFunction)
//   GetCommModemStatus gives the input lines as MS_CTS_ON, MS_DSR_ON,
//   MS_RING_ON and MS_RLSD_ON (DCD) in *lpModemStat (TIOCMGET), set to 0
//   first; this layer also gives, in lpCounts when given, how many times
//   each line changed since the port was opened (TIOCGICOUNT), counted
//   false where the driver keeps no counts. EscapeCommFunction takes SETDTR,
//   CLRDTR, SETRTS, CLRRTS (TIOCMBIS, TIOCMBIC), SETBREAK, CLRBREAK (the
//   line held at space until cleared: TIOCSBRK, TIOCCBRK), SETXOFF and
//   SETXON (output held as if XOFF had come, and let go: tcflow); RESETDEV
//   and any other value are ERROR_INVALID_PARAMETER, as are SETRTS and
//   CLRRTS while the block applied hands RTS to the handshake. A device
//   that has no modem lines (a pseudo-terminal: it answers no TIOCMGET)
//   fails both calls, the break included, with ERROR_INVALID_FUNCTION, the
//   error of a device that does not support the request; SETXOFF and
//   SETXON work there. Each line, with its bits and its counter, is a row
//   of win32::kModemLines (win32/modem_lines.h).
//
// Events (SetCommMask, GetCommMask, WaitCommEvent)
//   The mask is kept with the port, 0 when opened; GetCommMask gives it
//   back. WaitCommEvent waits (TIOCMIWAIT) for a change of a line that the
//   mask selects, EV_CTS, EV_DSR, EV_RLSD (DCD) or EV_RING (the end of a
//   ring), and gives the events seen in *lpEvtMask. Changes are kept from
//   SetCommMask on: one that came between two waits ends the next at once.
//   Other events are kept in the mask but never reported: a wait whose
//   mask selects no line is ERROR_INVALID_PARAMETER rather than endless, as
//   is a second wait on the same port while one runs. SetCommMask from
//   another thread ends a wait in progress: it returns TRUE with
//   *lpEvtMask 0 (the platform's rule for a wait that is not synchronous,
//   which the synchronous one follows here); CloseHandle ends it with FALSE
//   and ERROR_OPERATION_ABORTED, and frees the port only once the wait has
//   left it. A device without modem lines fails with
//   ERROR_INVALID_FUNCTION; one that went away, with ERROR_BAD_UNIT.
//   GetCommModemStatus, GetCommMask, SetCommMask, WaitCommEvent and
//   EscapeCommFunction may be called from any thread: CloseHandle on
//   another thread waits for them to leave the port. A wait is ended by a
//   real-time signal of the layer's own (SIGRTMIN + 6), sent to the waiting
//   thread alone and handled by the layer; lpOverlapped must be nullptr.
//
// Low latency
//   CreateFileA asks the driver for low latency (ASYNC_LOW_LATENCY: ftdi_sio
//   then hands over what comes in after 1 ms instead of 16); CloseHandle,
//   and the end of the process, put back what was there. A driver that
//   ignores or refuses it is used as it is.
//
// Errors (GetLastError)
//   ERROR_INVALID_FUNCTION      the device does not support the request
//                               (modem lines on a pseudo-terminal)
//   ERROR_FILE_NOT_FOUND        no such port or device
//   ERROR_ACCESS_DENIED         the device exists but we may not open it
//   ERROR_SHARING_VIOLATION     another program holds the port
//   ERROR_NOT_SUPPORTED         the device is not a serial port (not a tty)
//   ERROR_FILE_EXISTS           the port map holds something else than our link
//   ERROR_ALREADY_EXISTS        another run changed the port map's entry just now
//   ERROR_CANT_RESOLVE_FILENAME the port's link loops
//   ERROR_DEVICE_IN_USE         the device is the system's console
//   ERROR_OPERATION_ABORTED     a wait ended by the port's close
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

// SetCommMask, WaitCommEvent
constexpr DWORD EV_RXCHAR = 0x0001, EV_RXFLAG = 0x0002, EV_TXEMPTY = 0x0004, EV_CTS = 0x0008, EV_DSR = 0x0010,
                EV_RLSD = 0x0020, EV_BREAK = 0x0040, EV_ERR = 0x0080, EV_RING = 0x0100;

// GetCommModemStatus
constexpr DWORD MS_CTS_ON = 0x0010, MS_DSR_ON = 0x0020, MS_RING_ON = 0x0040, MS_RLSD_ON = 0x0080;

// EscapeCommFunction
constexpr DWORD SETXOFF = 1, SETXON = 2, SETRTS = 3, CLRRTS = 4, SETDTR = 5, CLRDTR = 6, RESETDEV = 7, SETBREAK = 8,
                CLRBREAK = 9;
namespace win32 {
// How many times each input line changed since the port was opened.
struct ModemLineCounts {
  bool counted = false;  // the driver keeps counts; none are known otherwise
  DWORD cts = 0;
  DWORD dsr = 0;
  DWORD rlsd = 0;  // DCD
  DWORD ring = 0;  // rings ended
};
}  // namespace win32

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
constexpr DWORD ERROR_INVALID_FUNCTION = 1;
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
constexpr DWORD ERROR_OPERATION_ABORTED = 995;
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
BOOL WINAPI GetCommMask(HANDLE hFile, LPDWORD lpEvtMask);
BOOL WINAPI WaitCommEvent(HANDLE hFile, LPDWORD lpEvtMask, OVERLAPPED* lpOverlapped);
BOOL WINAPI GetCommModemStatus(HANDLE hFile, LPDWORD lpModemStat, win32::ModemLineCounts* lpCounts = nullptr);
BOOL WINAPI EscapeCommFunction(HANDLE hFile, DWORD dwFunc);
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
// Linux's own calls on an open port, which Windows leaves to each driver's
// control codes.
namespace win32 {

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
