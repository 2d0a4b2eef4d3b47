// Why a port does not open: each cause its own GetLastError code and the
// system's text, and nothing ever written where a port name points.
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>

#include "platform/win32/src/last_error.h"
#include "tests/support/pty_port.h"
#include "tests/support/child_process.h"
#include "tests/win32/open_port.h"

namespace {

// lstat looks at the name itself and does not follow it, so a dangling link counts as existing. A
// failure of any kind, not just a missing name, reads as absent.
bool Exists(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

struct OpenErrorRow {
  const char* what;
  // It is a function rather than a value because the port map does not exist yet when the table of
  // rows is built; the test body calls it on its own map.
  std::function<void(PortMap&)> map;  // sets up COM5
  DWORD error;
  // Checked only through its text: strerror of this value must equal what FormatMessageA gives for
  // the code above.
  int errno_value;
  const char* device = nullptr;  // a device of the machine's that the row needs
};

// GoogleTest prints a row through this; without it a failing row would show as raw bytes.
std::ostream& operator<<(std::ostream& out, const OpenErrorRow& row) { return out << row.what; }

// GoogleTest builds a new fixture for each row, so the COM5 that one row maps is gone before the
// next row maps its own.
class OpenErrors : public testing::TestWithParam<OpenErrorRow> {
 protected:
  PortMap map;
};

TEST_P(OpenErrors, AreToldApart) {
  const OpenErrorRow& row = GetParam();
  struct stat status {};
  // stat follows links, and the node must be a character device: a plain file standing in for
  // /dev/console skips the row just as a missing one does. This comes before the mapping, so a
  // skipped row opens nothing.
  if (row.device != nullptr && (stat(row.device, &status) != 0 || !S_ISCHR(status.st_mode)))
    GTEST_SKIP() << row.device << " is not here (a minimal /dev, as a package build has, holds no consoles)";
  row.map(map);
  EXPECT_EQ(OpenPort("COM5"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), row.error);
  // LastSystemText asks GetLastError again for the code to translate, so no call that could fail
  // in the layer may come between the open and this line.
  EXPECT_EQ(LastSystemText(), std::strerror(row.errno_value));
}

// The last argument turns each row's text into part of the test's name, so the texts must be
// unique and hold only letters, digits or underscores. The device after the errno is given just
// for the consoles, which a minimal /dev may lack.
INSTANTIATE_TEST_SUITE_P(
    Causes, OpenErrors,
    testing::Values(
        OpenErrorRow{"Missing", [](PortMap& m) { m.Map(5, "/dev/ttyTESTRS232-none"); }, ERROR_FILE_NOT_FOUND, ENOENT},
        OpenErrorRow{"DevNull", [](PortMap& m) { m.Map(5, "/dev/null"); }, ERROR_NOT_SUPPORTED, ENOTTY},
        OpenErrorRow{"RegularFile",
                     [](PortMap& m) {
                       // The unnamed stream is destroyed at the end of this statement, so the text
                       // is written out and the file closed before COM5 points at it.
                       std::ofstream(m.Directory() + "/file") << "keep";
                       m.Map(5, m.Directory() + "/file");
                     },
                     ERROR_NOT_SUPPORTED, ENOTTY},
        OpenErrorRow{"Directory", [](PortMap& m) { m.Map(5, m.Directory()); }, ERROR_NOT_SUPPORTED, ENOTTY},
        OpenErrorRow{"LoopingLink",
                     [](PortMap& m) {
                       // The targets are relative, so they resolve in the links' own directory:
                       // loop-a leads to loop-b, which leads back to loop-a, until the kernel
                       // gives up with ELOOP. An ASSERT needs a function returning void, and a
                       // failed one leaves only this lambda, not the test.
                       ASSERT_EQ(symlink("loop-b", (m.Directory() + "/loop-a").c_str()), 0);
                       ASSERT_EQ(symlink("loop-a", (m.Directory() + "/loop-b").c_str()), 0);
                       m.Map(5, m.Directory() + "/loop-a");
                     },
                     ERROR_CANT_RESOLVE_FILENAME, ELOOP},
        OpenErrorRow{"LinkToItself", [](PortMap& m) { m.Map(5, m.Entry(5)); }, ERROR_CANT_RESOLVE_FILENAME, ELOOP},
        // Terminals that are no serial line, though of the tty class.
        OpenErrorRow{"OperatorsTerminal", [](PortMap& m) { m.Map(5, "/dev/tty"); }, ERROR_NOT_SUPPORTED, ENOTTY},
        OpenErrorRow{"Console", [](PortMap& m) { m.Map(5, "/dev/console"); }, ERROR_NOT_SUPPORTED, ENOTTY,
                     "/dev/console"},
        OpenErrorRow{"VirtualConsole", [](PortMap& m) { m.Map(5, "/dev/tty1"); }, ERROR_NOT_SUPPORTED, ENOTTY,
                     "/dev/tty1"},
        OpenErrorRow{"CurrentVirtualConsole", [](PortMap& m) { m.Map(5, "/dev/tty0"); }, ERROR_NOT_SUPPORTED, ENOTTY,
                     "/dev/tty0"},
        OpenErrorRow{"Multiplexer", [](PortMap& m) { m.Map(5, "/dev/ptmx"); }, ERROR_NOT_SUPPORTED, ENOTTY},
        OpenErrorRow{"MultiplexerOfDevpts", [](PortMap& m) { m.Map(5, "/dev/pts/ptmx"); }, ERROR_NOT_SUPPORTED,
                     ENOTTY}),
    [](const testing::TestParamInfo<OpenErrorRow>& info) { return std::string(info.param.what); });

// The two cases are the two ways an open could do harm: creating the missing target of a link, or
// truncating or writing to a file that is there. The error code for the regular file is left to
// the RegularFile row above; here only its content counts.
TEST(OpenErrorsNothingWritten, DanglingLinkCreatesNoFileAndRegularFileIsUntouched) {
  PortMap map;
  const std::string target = map.Directory() + "/not-there";
  map.Map(5, target);
  EXPECT_EQ(OpenPort("COM5"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(Exists(target));

  const std::string file = map.Directory() + "/file";
  std::ofstream(file) << "keep";
  map.Map(6, file);
  EXPECT_EQ(OpenPort("COM6"), INVALID_HANDLE_VALUE);
  std::ifstream in(file);
  // The extra parentheses around the first iterator keep this from being parsed as the declaration
  // of a function.
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "keep");
}

// A device that is no serial line is refused without being opened: opening
// one (a watchdog, say) may already act. Seen on private nodes of the same
// numbers, watched for opens.
struct UnopenedRow {
  const char* what;
  unsigned major, minor;
};

std::ostream& operator<<(std::ostream& out, const UnopenedRow& row) { return out << row.what; }

class NeverOpened : public testing::TestWithParam<UnopenedRow> {};

TEST_P(NeverOpened, IsRefusedAsNoSerialPort) {
  PortMap map;
  const std::string node = map.Directory() + "/device";
  // Making a character device takes a privilege that an ordinary user lacks, hence a skip and not
  // a failure.
  if (mknod(node.c_str(), S_IFCHR | 0666, makedev(GetParam().major, GetParam().minor)) != 0)
    GTEST_SKIP() << "cannot make a device node here";
  // The watch must be in place before the open is tried, since inotify reports only what happens
  // after it was added. Non-blocking, because the expected outcome is no event at all, on which a
  // plain read would wait forever.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, node.c_str(), IN_OPEN), 0);
  map.Map(5, node);

  EXPECT_EQ(OpenPort("COM5"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  char events[256];
  // With nothing queued the read fails with EAGAIN and gives -1. An open would queue an event of
  // 16 bytes, with no name since the node itself is watched, and the read would return at least
  // that. The buffer must stay large enough for one event: a read into a smaller one fails too and
  // would pass for silence.
  EXPECT_LT(read(watch, events, sizeof events), 0) << "the device was opened";
  close(watch);
}

// Numbers from the kernel's list of devices.
INSTANTIATE_TEST_SUITE_P(Devices, NeverOpened,
                         testing::Values(UnopenedRow{"NullDevice", 1, 3}, UnopenedRow{"OperatorsTerminal", 5, 0},
                                         UnopenedRow{"Console", 5, 1}, UnopenedRow{"Multiplexer", 5, 2},
                                         UnopenedRow{"VirtualConsole", 4, 7}, UnopenedRow{"BsdPtyMaster", 2, 0},
                                         UnopenedRow{"Unix98PtyMaster", 128, 3}),
                         [](const testing::TestParamInfo<UnopenedRow>& info) { return std::string(info.param.what); });

// /dev/tty is the terminal of whoever opens it: mapped as a port, it must
// stay as its user set it (an "OK" once put it in raw mode at 9600).
TEST(OpenErrorsNothingWritten, TheOperatorsTerminalIsLeftAsItWas) {
  PortMap map;
  map.Map(5, "/dev/tty");
  // Changing session and controlling terminal affects the whole process, so it is done in a child
  // and the verdict comes back as a number.
  const int result = RunInChild([] {
    int master = -1, slave = -1;
    // The order matters, and || keeps it: setsid leaves the child leading a session without a
    // terminal, and only such a leader can take the slave as its controlling terminal. From then
    // on /dev/tty means this slave, whose settings can be read directly.
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 || setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0)
      return 10;
    termios before{};
    tcgetattr(slave, &before);
    HANDLE port = OpenPort("COM5");
    termios after{};
    tcgetattr(slave, &after);
    // The open is judged first, because the last error says nothing about an open that succeeded.
    if (port != INVALID_HANDLE_VALUE) return 1;
    if (GetLastError() != ERROR_NOT_SUPPORTED) return 2;
    // Both structures start zeroed, so a field that tcgetattr left unset would not count as a
    // change.
    if (std::memcmp(&before, &after, sizeof before) != 0) return 3;
    return 0;
  });
  EXPECT_EQ(result, 0) << "1: opened, 2: another error, 3: its settings changed, 10: no terminal to control";
}

TEST(OpenErrorsNothingWritten, OnlyOpenExistingBothWaysExclusiveIsTaken) {
  PortMap map;
  PtyPort pty(map, 5);
  const std::string target = map.Directory() + "/not-there";
  // COM6 leads to a name that does not exist, so a disposition that was honoured would leave a
  // file there for the check after the loop to find.
  map.Map(6, target);
  constexpr DWORD kCreateAlways = 2, kOpenAlways = 4;
  for (DWORD disposition : {kCreateAlways, kOpenAlways}) {
    EXPECT_EQ(CreateFileA("COM6", GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_FALSE(Exists(target));
  // COM5 is a working pseudo-terminal and everything else in the call is as OpenPort passes it, so
  // the share mode alone accounts for the refusal.
  EXPECT_EQ(CreateFileA("COM5", GENERIC_READ | GENERIC_WRITE, 3, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE)
      << "shared use of a port";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // A null name is a bad parameter, unlike the empty name, which AreNotFound expects to be merely
  // not found.
  EXPECT_EQ(CreateFileA(nullptr, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(OpenErrorsBadNames, AreNotFound) {
  PortMap map;
  PtyPort pty(map, 1);
  // COM1 is mapped to a real terminal, so a lax parser that trimmed the blank, dropped the zero or
  // ignored the tail would open it and fail here. "dev/ttyS0" lacks the leading slash of a device
  // path. "/" is a directory, yet it counts as not found, whereas a directory mapped as a port is
  // not supported.
  for (const char* name : {"", "COM", "COM0", "COM01", "COM1x", " COM1", "COM1:", "LPT1", "dev/ttyS0", "/", "CON"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(OpenPort(name), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  }
}

// A device path is the device itself, under the checks of any port.
TEST(OpenErrorsBadNames, DevicePathIsTheDevice) {
  PortMap map;
  PtyPort pty(map, 1);
  HANDLE port = OpenPort(pty.Device().c_str());
  ASSERT_NE(port, INVALID_HANDLE_VALUE) << GetLastError();
  char device[256] = {};
  EXPECT_GT(GetFinalPathNameByHandleA(port, device, sizeof device, 0), 0u);
  EXPECT_EQ(std::string(device), pty.Device());
  // Opening by path takes the port as exclusively as opening by name: the second open fails while
  // the first handle lives.
  EXPECT_EQ(OpenPort(pty.Device().c_str()), INVALID_HANDLE_VALUE) << "held";
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  DCB dcb{};
  EXPECT_TRUE(BuildCommDCBA(pty.Device().c_str(), &dcb));
  EXPECT_TRUE(CloseHandle(port));
  EXPECT_EQ(OpenPort((map.Directory() + "/none").c_str()), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(OpenPort("/dev/ptmx"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

TEST(OpenErrorsBadNames, UnmappedPortIsTtyS) {
  PortMap map;
  // A port without a map entry falls back to the serial device numbered one lower, so COM250 is
  // ttyS249, a number high enough that a machine is unlikely to have it.
  EXPECT_EQ(OpenPort("COM250"), INVALID_HANDLE_VALUE) << "/dev/ttyS249";
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(OpenErrorsAccess, DeviceWithoutRightsIsAccessDenied) {
  PortMap map;
  PtyPort pty(map, 5);
  // Owner-only rights on the slave's node. The open has to be made by another user, as the owner
  // and root would both still get in.
  ASSERT_EQ(fchmod(pty.SlaveFd(), 0600), 0);
  const int error = RunAsNobody([] {
    HANDLE port = OpenPort("COM5");
    if (port != INVALID_HANDLE_VALUE) return 1;
    return GetLastError() == ERROR_ACCESS_DENIED ? 0 : 2;
  });
  // Looked at before the verdict, since this value means the child never got as far as trying the
  // port.
  if (error == kCannotDropPrivileges) GTEST_SKIP() << "cannot become nobody here";
  EXPECT_EQ(error, 0) << "1: opened, 2: another error";
}

TEST(QueryDosDeviceA, NamesTheDeviceOfAPort) {
  PortMap map;
  PtyPort pty(map, 2);
  char device[256];
  const DWORD stored = QueryDosDeviceA("COM2", device, sizeof device);
  // The result is a list of strings, so the count covers the path, its NUL and a second NUL that
  // ends the list: for a path like /dev/pts/7, 10 characters, it is 12, and device[11] is the
  // closing NUL.
  ASSERT_EQ(stored, pty.Device().size() + 2);
  EXPECT_EQ(std::string(device), pty.Device());
  EXPECT_EQ(device[stored - 1], '\0');

  ASSERT_GT(QueryDosDeviceA("COM7", device, sizeof device), 0u);
  EXPECT_STREQ(device, "/dev/ttyS6");

  map.Map(8, "/dev/ttyGONE");
  ASSERT_GT(QueryDosDeviceA("COM8", device, sizeof device), 0u);
  EXPECT_STREQ(device, "/dev/ttyGONE") << "a dangling link still names its device";

  EXPECT_EQ(QueryDosDeviceA("PRN", device, sizeof device), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(QueryDosDeviceA("COM2", device, 4), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

// The device is the one opened, whatever the port map says since.
TEST(GetFinalPathNameByHandleA, NamesTheDeviceOpenedEvenOnceTheMapChanged) {
  PortMap map;
  PtyPort pty(map, 2);
  HANDLE port = OpenPort("COM2");
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  // With the entry gone, a name looked up again through the map would no longer give this device;
  // it has to come from the open handle.
  map.Unmap(2);
  char device[256];
  EXPECT_EQ(GetFinalPathNameByHandleA(port, device, sizeof device, 0), pty.Device().size());
  EXPECT_EQ(std::string(device), pty.Device());
  // Success returns the length without the NUL, too small a buffer the size with it: 10 and 11 for
  // /dev/pts/7. A caller can thus tell that a result not below its buffer's size means the name
  // did not fit.
  EXPECT_EQ(GetFinalPathNameByHandleA(port, device, 3, 0), pty.Device().size() + 1) << "the size needed";
  CloseHandle(port);
  EXPECT_EQ(GetFinalPathNameByHandleA(port, device, sizeof device, 0), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(FormatMessageA, GenericTextForAnotherCodeAndRoomChecked) {
  PortMap map;
  map.Map(5, "/dev/null");
  // This failure leaves ERROR_NOT_SUPPORTED with ENOTTY behind it. The message asked for next is
  // for a different code and must not borrow that text.
  ASSERT_EQ(OpenPort("COM5"), INVALID_HANDLE_VALUE);
  char text[128];
  ASSERT_GT(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_SHARING_VIOLATION, 0, text, sizeof text, nullptr),
            0u);
  EXPECT_STRNE(text, std::strerror(ENOTTY)) << "the kept errno is for the last failure's code only";
  // Text that does not fit gives 0, not a shortened message.
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_NOT_SUPPORTED, 0, text, 3, nullptr), 0u);
}

// The errno table: an errno reads as what it means where it was met; a
// stray EAGAIN (EWOULDBLOCK on Linux) is no port in use.
TEST(ErrnoTable, GivesTheCodeForWhereTheErrnoWasMet) {
  using win32::Step;
  // The same errno appears at different steps with different codes: EIO while opening means there
  // is no such port, but anywhere else a faulty unit. EAGAIN and EWOULDBLOCK are one value on
  // Linux, so only the step tells the first two rows apart.
  struct Row {
    int errno_value;
    Step step;
    DWORD code;
  } rows[] = {
      {EAGAIN, Step::any, ERROR_GEN_FAILURE},
      {EWOULDBLOCK, Step::taking, ERROR_SHARING_VIOLATION},
      {EBUSY, Step::taking, ERROR_SHARING_VIOLATION},
      {EIO, Step::opening, ERROR_FILE_NOT_FOUND},
      {EIO, Step::any, ERROR_BAD_UNIT},
      {EINVAL, Step::opening, ERROR_NOT_SUPPORTED},
      {EINVAL, Step::any, ERROR_INVALID_PARAMETER},
      {ENOENT, Step::opening, ERROR_FILE_NOT_FOUND},
      {EPROTO, Step::any, ERROR_GEN_FAILURE},
  };
  for (const Row& row : rows) {
    // The helper returns FALSE as well as setting the code, so a failing call can return its
    // result directly.
    EXPECT_EQ(win32::FailWithErrno(row.errno_value, row.step), FALSE);
    EXPECT_EQ(GetLastError(), row.code) << std::strerror(row.errno_value) << " at step " << static_cast<int>(row.step);
  }
}

TEST(FormatMessageA, GivesTheTextOfTheCodeAskedWhateverFailedSince) {
  PortMap map;
  map.Map(5, "/dev/null");
  ASSERT_EQ(OpenPort("COM5"), INVALID_HANDLE_VALUE);
  ASSERT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  char device[64];
  // A second failure, with another code, comes between the open and the request for its text.
  // Asking for the earlier code must still give the text of ENOTTY, not that of the newer failure.
  ASSERT_EQ(QueryDosDeviceA("PRN", device, sizeof device), 0u);
  ASSERT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  char text[128];
  ASSERT_GT(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_NOT_SUPPORTED, 0, text, sizeof text, nullptr),
            0u);
  EXPECT_STREQ(text, std::strerror(ENOTTY));
}

}  // namespace

// The Linux calls a self-test makes on a pseudo-terminal: no internal loop
// and no serial flags there, and the terminal put back as the open found
// it (the 8250 guest shows the loop: tests/vm/loop_8250_test.cpp).
TEST(OpenedPortLinuxCalls, APseudoTerminalHasNoLoopAndIsPutBackAsFound) {
  PortMap map;
  PtyPort pty(map, 1);
  termios found{};
  ASSERT_EQ(tcgetattr(pty.SlaveFd(), &found), 0);
  // Line editing, echo, CR translation and 2400 baud are what a raw port at 9600 does not have, so
  // a put-back that did nothing would show in the comparisons below.
  found.c_lflag |= ICANON | ECHO;
  found.c_iflag |= ICRNL;
  cfsetospeed(&found, B2400);
  cfsetispeed(&found, B2400);
  ASSERT_EQ(tcsetattr(pty.SlaveFd(), TCSANOW, &found), 0);
  // Read back because tcsetattr succeeds even if only some of the changes were made; the
  // comparison is with what the kernel really holds.
  ASSERT_EQ(tcgetattr(pty.SlaveFd(), &found), 0);

  HANDLE port = OpenPort("COM1");
  ASSERT_NE(port, INVALID_HANDLE_VALUE) << GetLastError();
  EXPECT_FALSE(win32::SetInternalLoopback(port, TRUE));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  BOOL on = TRUE;
  EXPECT_FALSE(win32::GetInternalLoopback(port, &on));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  EXPECT_FALSE(win32::GetLowLatency(port, &on));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);

  // Settings made through the layer must be undone too, not just those of the open.
  DCB dcb = WindowDcb(CBR_9600, NOPARITY, 8, TWOSTOPBITS);
  ASSERT_TRUE(SetCommState(port, &dcb));
  termios raw{};
  // The slave's own descriptor shares its settings with the port's handle, so it shows from
  // outside what the layer did to the terminal.
  ASSERT_EQ(tcgetattr(pty.SlaveFd(), &raw), 0);
  EXPECT_EQ(raw.c_lflag & ICANON, 0u) << "the open made it raw";
  // Done while the port is still open; after CloseHandle the same call fails with
  // ERROR_INVALID_HANDLE, as the end of the test shows.
  EXPECT_TRUE(win32::PutBackFoundState(port));
  termios now{};
  ASSERT_EQ(tcgetattr(pty.SlaveFd(), &now), 0);
  EXPECT_EQ(now.c_lflag, found.c_lflag);
  EXPECT_EQ(now.c_iflag, found.c_iflag);
  EXPECT_EQ(now.c_cflag, found.c_cflag);
  EXPECT_EQ(cfgetospeed(&now), B2400);
  DCB back{};
  ASSERT_TRUE(GetCommState(port, &back));
  // The layer must report the restored speed, not the 9600 it was last asked to set.
  EXPECT_EQ(back.BaudRate, CBR_2400);
  EXPECT_TRUE(CloseHandle(port));
  EXPECT_FALSE(win32::PutBackFoundState(port));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}
