// platform/win32 on the kernel's 8250 driver, in a QEMU guest:
//   COM2  ttyS1, a 16550 at 0x2f8 whose far end (chardev com2) the host holds
//   COM3  ttyS2 and COM4 ttyS3, nodes with no UART behind them
//   COM5  ttyS4 and COM6 ttyS5, PCI UARTs (devices pci_uart_5, pci_uart_6)
//         that the host removes, one for each case: a UART plugged back in
//         takes the first line with no UART (ttyS2), not its own.
// The registers are read through the host's monitor: what the driver really
// programmed into the UART.
//
// What the emulator cannot show: QEMU's UART hands every byte to its far end
// unchanged and at once, so there is no parity bit on the wire, no masking
// of a byte to the word length (a 7-bit line passes 0xE9 whole) and no
// pacing to the baud rate; the line settings are checked in the registers
// only. Its modem input lines (CTS, DSR, DCD) are not driven from outside:
// they are shown through the UART's internal loop, where the driver's own
// outputs come back as its inputs. In the loop the emulator gives the
// lines' states but no change: no delta bits, no modem status interrupt, so
// the driver counts none and TIOCMIWAIT is never woken by one. The waits
// are shown ended here by a new mask and a close; the lines' changes, their
// counts and a wait that a change ends, on the CDC-ACM gadget
// (usb_serial_test.cpp).
// For the same reason it never raises a framing or parity error, nor an
// overrun (its receive FIFO waits for the driver): of the line errors, only
// a break reaches the UART: the host raises on the UART's chardev the event
// that a telnet BREAK raises (QEMU speaks telnet only on a chardev that
// listens, and ours connect to the host). The mapping of the other
// counters is tested on its own (tests/win32).
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>
#include <ostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "win32/modem_lines.h"
#include "win32/win32.h"
#include "tests/vm/guest/host.h"
#include "tests/vm/guest/reception.h"
#include "tests/vm/guest/uart.h"
#include "tests/win32/open_port.h"

namespace {

using Clock = std::chrono::steady_clock;

const char kFar[] = "com2";
const char kXoff = 0x13, kXon = 0x11;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void SetTimeouts(HANDLE port, DWORD read_constant, DWORD write_constant) {
  COMMTIMEOUTS timeouts{0, 0, read_constant, 0, write_constant};
  ASSERT_TRUE(SetCommTimeouts(port, &timeouts));
}

// COM2 open with the window's settings; the far end emptied.
class Com2 : public testing::Test {
 protected:
  void SetUp() override {
    port_ = OpenPort("COM2");
    ASSERT_NE(port_, INVALID_HANDLE_VALUE) << GetLastError();
    host::FarTake(kFar);
  }
  void TearDown() override {
    if (port_ != INVALID_HANDLE_VALUE) {
      EXPECT_TRUE(CloseHandle(port_));
    }
  }
  HANDLE Release() {
    HANDLE port = port_;
    port_ = INVALID_HANDLE_VALUE;
    return port;
  }

  const int base_ = uart::Base("ttyS1");
  HANDLE port_ = INVALID_HANDLE_VALUE;
};

// --- Framing: the line control register -------------------------------------

struct Framing {
  BYTE data;
  BYTE parity;
  BYTE stop;
  std::uint8_t line_control;  // word length, stop bit, parity enable, even, stick
};

// "7E2": data bits, parity letter, stop bits.
std::string FramingName(const testing::TestParamInfo<Framing>& info) {
  return std::to_string(info.param.data) + "NOEMS"[info.param.parity] + (info.param.stop == TWOSTOPBITS ? "2" : "1");
}
void PrintTo(const Framing& framing, std::ostream* out) {
  *out << FramingName(testing::TestParamInfo<Framing>(framing, 0));
}

class FramingReachesTheUart : public Com2, public testing::WithParamInterface<Framing> {};

TEST_P(FramingReachesTheUart, AndGetCommStateGivesItBack) {
  const Framing framing = GetParam();
  DCB dcb = WindowDcb(CBR_9600, framing.parity, framing.data, framing.stop);
  ASSERT_TRUE(SetCommState(port_, &dcb)) << GetLastError();
  // Without parity the driver still sets the even bit, which then means
  // nothing: only the enabled bits are compared.
  const std::uint8_t meaningful = framing.parity == NOPARITY ? 0x4f : 0x7f;
  EXPECT_EQ(uart::Read(base_ + uart::kLineControl) & meaningful, framing.line_control);

  // Unlike a pseudo-terminal, the driver keeps CS7 and PARENB.
  DCB in_force{};
  ASSERT_TRUE(GetCommState(port_, &in_force));
  EXPECT_EQ(in_force.ByteSize, framing.data);
  EXPECT_EQ(in_force.Parity, framing.parity);
  EXPECT_EQ(in_force.StopBits, framing.stop);
}

// 0x02 7 bits, 0x03 8 bits, 0x04 2 stop bits, 0x08 parity, 0x10 even, 0x20 stick.
INSTANTIATE_TEST_SUITE_P(
    WindowChoices, FramingReachesTheUart,
    testing::Values(Framing{7, NOPARITY, ONESTOPBIT, 0x02}, Framing{7, NOPARITY, TWOSTOPBITS, 0x06},
                    Framing{7, EVENPARITY, ONESTOPBIT, 0x1a}, Framing{7, EVENPARITY, TWOSTOPBITS, 0x1e},
                    Framing{7, ODDPARITY, ONESTOPBIT, 0x0a}, Framing{7, ODDPARITY, TWOSTOPBITS, 0x0e},
                    Framing{8, NOPARITY, ONESTOPBIT, 0x03}, Framing{8, NOPARITY, TWOSTOPBITS, 0x07},
                    Framing{8, EVENPARITY, ONESTOPBIT, 0x1b}, Framing{8, EVENPARITY, TWOSTOPBITS, 0x1f},
                    Framing{8, ODDPARITY, ONESTOPBIT, 0x0b}, Framing{8, ODDPARITY, TWOSTOPBITS, 0x0f}),
    FramingName);

// Mark is a parity bit stuck at 1 (stick, odd); space stuck at 0 (stick, even).
INSTANTIATE_TEST_SUITE_P(StickParity, FramingReachesTheUart,
                         testing::Values(Framing{8, MARKPARITY, ONESTOPBIT, 0x2b},
                                         Framing{8, SPACEPARITY, ONESTOPBIT, 0x3b}),
                         FramingName);

// --- Speed: the divisor latch (115200 / baud on this UART's clock) ----------

struct Speed {
  DWORD baud;
  unsigned divisor;
};

void PrintTo(const Speed& speed, std::ostream* out) { *out << speed.baud; }

class SpeedReachesTheUart : public Com2, public testing::WithParamInterface<Speed> {};

TEST_P(SpeedReachesTheUart, InTheDivisorLatch) {
  DCB dcb = WindowDcb(GetParam().baud);
  ASSERT_TRUE(SetCommState(port_, &dcb)) << GetLastError();
  EXPECT_EQ(uart::Divisor(base_), GetParam().divisor);
  DCB in_force{};
  ASSERT_TRUE(GetCommState(port_, &in_force));
  EXPECT_EQ(in_force.BaudRate, GetParam().baud);
}

INSTANTIATE_TEST_SUITE_P(WindowChoices, SpeedReachesTheUart,
                         testing::Values(Speed{CBR_9600, 12}, Speed{CBR_4800, 24}, Speed{CBR_2400, 48},
                                         Speed{CBR_1200, 96}),
                         [](const testing::TestParamInfo<Speed>& info) { return std::to_string(info.param.baud); });

// --- Flow control: DTR and RTS in the modem control register ----------------

struct Flow {
  const char* name;
  DWORD dtr_control;
  DWORD rts_control;
  bool xon_xoff;
  bool dtr;
  bool rts;
};

void PrintTo(const Flow& flow, std::ostream* out) { *out << flow.name; }

class FlowControlDrivesTheLines : public testing::TestWithParam<Flow> {};

TEST_P(FlowControlDrivesTheLines, RaisedAtOpenAsTheBlockSaysThenDroppedAtClose) {
  const Flow flow = GetParam();
  const int modem_control = uart::Base("ttyS1") + uart::kModemControl;
  HANDLE port = OpenPort("COM2");
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  EXPECT_EQ(uart::Read(modem_control) & (uart::kDtr | uart::kRts), uart::kDtr | uart::kRts) << "at open";

  DCB dcb = WindowDcb();
  dcb.fDtrControl = flow.dtr_control;
  dcb.fRtsControl = flow.rts_control;
  dcb.fOutX = dcb.fInX = flow.xon_xoff;
  ASSERT_TRUE(SetCommState(port, &dcb)) << GetLastError();
  const std::uint8_t lines = uart::Read(modem_control);
  EXPECT_EQ((lines & uart::kDtr) != 0, flow.dtr) << "DTR";
  EXPECT_EQ((lines & uart::kRts) != 0, flow.rts) << "RTS";

  ASSERT_TRUE(CloseHandle(port));
  EXPECT_EQ(uart::Read(modem_control) & (uart::kDtr | uart::kRts), 0) << "after close";
}

// The window's three choices first ("RTS/CTS et DTR/DSR" raises the lines,
// no handshake), then each line on its own and the kernel's RTS handshake.
INSTANTIATE_TEST_SUITE_P(
    Choices, FlowControlDrivesTheLines,
    testing::Values(Flow{"Aucun", DTR_CONTROL_DISABLE, RTS_CONTROL_DISABLE, false, false, false},
                    Flow{"RtsCtsDtrDsr", DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE, false, true, true},
                    Flow{"XonXoff", DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE, true, true, true},
                    Flow{"DtrOnly", DTR_CONTROL_ENABLE, RTS_CONTROL_DISABLE, false, true, false},
                    Flow{"RtsOnly", DTR_CONTROL_DISABLE, RTS_CONTROL_ENABLE, false, false, true},
                    Flow{"RtsHandshake", DTR_CONTROL_DISABLE, RTS_CONTROL_HANDSHAKE, false, false, true}),
    [](const testing::TestParamInfo<Flow>& info) { return std::string(info.param.name); });

// --- XOFF from the far end --------------------------------------------------

class Xoff : public Com2 {
 protected:
  void SetUp() override {
    Com2::SetUp();
    if (HasFatalFailure()) return;
    DCB dcb = WindowDcb();
    dcb.fOutX = dcb.fInX = 1;
    ASSERT_TRUE(SetCommState(port_, &dcb));
  }

  // Sends a flow character and then a marker; once the marker is read the
  // driver has seen the character.
  void FarSendsAndIsHeard(char flow) {
    host::FarSend(kFar, std::string(1, flow) + "M");
    SetTimeouts(port_, 5000, 0);
    char marker = 0;
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(port_, &marker, 1, &got, nullptr));
    ASSERT_EQ(got, 1u);
    ASSERT_EQ(marker, 'M');
  }
};

TEST_F(Xoff, BoundedWriteEndsAtItsDeadlineCountingWhatLeftAndDiscardingTheRest) {
  FarSendsAndIsHeard(kXoff);
  std::string text(200, '\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('A' + i % 26);

  SetTimeouts(port_, 0, 500);
  DWORD sent = 1234;
  const auto start = Clock::now();
  ASSERT_TRUE(WriteFile(port_, text.data(), static_cast<DWORD>(text.size()), &sent, nullptr));
  const double took = SecondsSince(start);
  EXPECT_GE(took, 0.45);
  EXPECT_LT(took, 3.0);
  EXPECT_LT(sent, text.size()) << "the driver held the bytes: they did not all leave";

  // Released, the line carries nothing of what was held, and the next write.
  FarSendsAndIsHeard(kXon);
  SetTimeouts(port_, 0, 2000);
  DWORD next = 0;
  ASSERT_TRUE(WriteFile(port_, "Z", 1, &next, nullptr));
  EXPECT_EQ(next, 1u);
  EXPECT_EQ(host::FarWait(kFar, sent + 1, 2000), text.substr(0, sent) + "Z");
}

TEST_F(Xoff, CloseReturnsAtOnceInsteadOfTheDriversClosingWait) {
  FarSendsAndIsHeard(kXoff);
  // Without a total time-out the write ends once the driver has the bytes.
  SetTimeouts(port_, 0, 0);
  const std::string text(100, 'x');
  DWORD handed = 0;
  ASSERT_TRUE(WriteFile(port_, text.data(), static_cast<DWORD>(text.size()), &handed, nullptr));
  EXPECT_EQ(handed, text.size());

  const auto start = Clock::now();
  EXPECT_TRUE(CloseHandle(Release()));
  EXPECT_LT(SecondsSince(start), 3.0) << "the driver waits 30 s for held output to drain";
}

// --- A break during a reception ---------------------------------------------

// The line held at space between two halves of a frame: the UART reports a
// break, which the terminal reads as a NUL, and the reception counts it and
// says so; the bytes around it come as they were sent.
TEST_F(Com2, ABreakDuringAReceptionIsCountedAndSaid) {
  ASSERT_TRUE(CloseHandle(Release()));  // the session opens the port itself
  const guest::Reception reception = guest::ReceiveWhile("COM2", [] {
    host::FarSend(kFar, "AB");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    host::FarBreak(kFar);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    host::FarSend(kFar, "CD");
  });
  ASSERT_TRUE(reception.opened);
  EXPECT_EQ(reception.frame, std::string("AB\0CD", 5));
  EXPECT_TRUE(reception.errors.counted) << "the 8250 driver counts line errors";
  EXPECT_EQ(reception.errors.breaks, 1u);
  EXPECT_EQ(reception.errors.frame + reception.errors.parity + reception.errors.overrun + reception.errors.rx_over, 0u);
  EXPECT_NE(reception.words.find("1 break."), std::string::npos) << reception.words;
  EXPECT_NE(reception.words.find("câble coupé"), std::string::npos) << reception.words;
}

// A clean frame: the driver counts, and nothing is said.
TEST_F(Com2, ACleanReceptionSaysNothing) {
  ASSERT_TRUE(CloseHandle(Release()));
  const guest::Reception reception = guest::ReceiveWhile("COM2", [] { host::FarSend(kFar, "Salut\r"); });
  ASSERT_TRUE(reception.opened);
  EXPECT_EQ(reception.frame, "Salut\r");
  EXPECT_TRUE(reception.errors.counted);
  EXPECT_EQ(reception.words, "");
}

// --- Modem lines through the UART's internal loop ---------------------------

// The UART's internal loop (TIOCM_LOOP): DTR comes back as DSR, RTS as
// CTS, OUT1 as RI, OUT2 as DCD. The kernel's bits for those three, which
// glibc's headers lack. Set through a second descriptor, as nothing of the
// layer sets them; the driver keeps them in the port's lines until the
// last close.
constexpr int kOut1 = 0x2000, kOut2 = 0x4000, kLoop = 0x8000;

class Loop : public Com2 {
 protected:
  void SetUp() override {
    Com2::SetUp();
    side_ = open("/dev/ttyS1", O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(side_, 0) << errno;
    SetLines(TIOCMBIS, kLoop);
  }
  void TearDown() override {
    if (side_ >= 0) {
      SetLines(TIOCMBIC, kLoop | kOut1 | kOut2);
      close(side_);
    }
    Com2::TearDown();
  }
  void SetLines(unsigned long command, int lines) { ASSERT_EQ(ioctl(side_, command, &lines), 0) << errno; }
  DWORD Status() {
    DWORD status = 0;
    EXPECT_TRUE(GetCommModemStatus(port_, &status)) << GetLastError();
    return status;
  }

  int side_ = -1;
};

struct Escape {
  const char* name;
  DWORD function;
  DWORD line;  // MS_ bit that follows
  bool on;
};

TEST_F(Loop, EscapeCommFunctionIsReadBackByGetCommModemStatus) {
  const Escape table[] = {
      {"CLRDTR", CLRDTR, MS_DSR_ON, false},
      {"SETDTR", SETDTR, MS_DSR_ON, true},
      {"CLRRTS", CLRRTS, MS_CTS_ON, false},
      {"SETRTS", SETRTS, MS_CTS_ON, true},
  };
  for (const Escape& escape : table) {
    ASSERT_TRUE(EscapeCommFunction(port_, escape.function)) << escape.name << " " << GetLastError();
    EXPECT_EQ((Status() & escape.line) != 0, escape.on) << escape.name;
  }
  // RI and DCD have no platform call of their own to drive them.
  SetLines(TIOCMBIC, kOut1 | kOut2);
  EXPECT_EQ(Status() & (MS_RING_ON | MS_RLSD_ON), 0u);
  SetLines(TIOCMBIS, kOut2);
  EXPECT_EQ(Status() & (MS_RING_ON | MS_RLSD_ON), MS_RLSD_ON);
  SetLines(TIOCMBIS, kOut1);
  EXPECT_EQ(Status() & (MS_RING_ON | MS_RLSD_ON), MS_RING_ON | MS_RLSD_ON);
}

TEST_F(Loop, TheBreakIsHeldAndLetGo) {
  EXPECT_TRUE(EscapeCommFunction(port_, SETBREAK)) << GetLastError();
  EXPECT_NE(uart::Read(base_ + uart::kLineControl) & 0x40, 0) << "break bit";
  EXPECT_TRUE(EscapeCommFunction(port_, CLRBREAK)) << GetLastError();
  EXPECT_EQ(uart::Read(base_ + uart::kLineControl) & 0x40, 0);
}

// The wait on a thread of its own, as the line session runs it.
struct Waiting {
  explicit Waiting(HANDLE port)
      : thread([this, port] {
          result = WaitCommEvent(port, &events, nullptr);
          error = GetLastError();
          ended = Clock::now();
        }) {}
  ~Waiting() {
    if (thread.joinable()) thread.join();
  }
  DWORD events = 99;
  BOOL result = FALSE;
  DWORD error = 0;
  Clock::time_point ended;
  std::thread thread;
};

TEST_F(Loop, ANewMaskEndsTheWaitWithNoEvent) {
  ASSERT_TRUE(SetCommMask(port_, EV_DSR));
  Waiting wait(port_);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(SetCommMask(port_, EV_RXFLAG));
  wait.thread.join();
  EXPECT_TRUE(wait.result) << wait.error;
  EXPECT_EQ(wait.events, 0u);
}

TEST_F(Loop, CloseHandleEndsTheWaitBeforeTheHandleGoes) {
  ASSERT_TRUE(SetCommMask(port_, EV_DSR));
  Waiting wait(port_);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const Clock::time_point closing = Clock::now();
  ASSERT_TRUE(CloseHandle(Release()));
  wait.thread.join();
  EXPECT_FALSE(wait.result);
  EXPECT_EQ(wait.error, ERROR_OPERATION_ABORTED);
  EXPECT_EQ(wait.events, 0u);
  EXPECT_LT(std::chrono::duration<double>(wait.ended - closing).count(), 1.0);
  // And the wait left before the close returned: nothing of it runs on.
  EXPECT_LE(wait.ended, Clock::now());
}

// --- Nodes with no UART -----------------------------------------------------

// The driver's fact the open relies on: such a node opens, and its first
// termios call fails with EIO.
TEST(NoUart, TheNodeOpensAndItsFirstTermiosCallFailsWithEio) {
  const int fd = open("/dev/ttyS2", O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0) << errno;
  termios settings{};
  EXPECT_EQ(tcgetattr(fd, &settings), -1);
  EXPECT_EQ(errno, EIO);
  close(fd);
}

class NoUartPort : public testing::TestWithParam<const char*> {};

TEST_P(NoUartPort, IsNoSuchPort) {
  EXPECT_EQ(OpenPort(GetParam()), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

INSTANTIATE_TEST_SUITE_P(Com3AndCom4, NoUartPort, testing::Values("COM3", "COM4"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// --- A line that goes: hang-up and removal ----------------------------------

// Another process hangs the terminal up, as a root shell's TIOCVHANGUP does.
void HangUp(const char* device) {
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open(device, O_RDWR | O_NOCTTY | O_NONBLOCK);
    _exit(fd >= 0 && ioctl(fd, TIOCVHANGUP) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(status, 0) << "TIOCVHANGUP failed";
}

// A PCI UART behind the tty, judged by the bus its device is on.
bool PciUartPresent(const std::string& tty) {
  char target[PATH_MAX] = {};
  const std::string link = "/sys/class/tty/" + tty + "/device/subsystem";
  const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
  return length > 0 && std::string(target, static_cast<size_t>(length)).find("/pci") != std::string::npos;
}

struct Loss {
  const char* name;
  const char* port;
  const char* tty;
  const char* device;  // the PCI UART removed, none for a hang-up
  bool during_read;    // else before a write
};

void PrintTo(const Loss& loss, std::ostream* out) { *out << loss.name; }

class LineLost : public testing::TestWithParam<Loss> {
 protected:
  void Lose() {
    if (GetParam().device != nullptr) {
      // The host replies once the guest has let the device go.
      host::Tell(std::string("unplug ") + GetParam().device);
    } else {
      HangUp((std::string("/dev/") + GetParam().tty).c_str());
    }
  }
};

TEST_P(LineLost, EndsTheCallAtOnceWithFailureAndClosing) {
  const Loss loss = GetParam();
  const bool removal = loss.device != nullptr;
  if (removal) {
    ASSERT_TRUE(PciUartPresent(loss.tty));
  }
  HANDLE port = OpenPort(loss.port);
  ASSERT_NE(port, INVALID_HANDLE_VALUE) << GetLastError();
  DCB dcb = WindowDcb();
  ASSERT_TRUE(SetCommState(port, &dcb));
  // A call that missed the loss would run to its time-out.
  SetTimeouts(port, 30000, 30000);

  char buffer[16];
  DWORD moved = 99;
  BOOL ok = TRUE;
  double took = 0, cpu = 0;
  if (loss.during_read) {
    std::thread loser([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      Lose();
    });
    const auto start = Clock::now();
    const double cpu_start = ThreadCpuSeconds();
    ok = ReadFile(port, buffer, sizeof buffer, &moved, nullptr);
    took = SecondsSince(start);
    cpu = ThreadCpuSeconds() - cpu_start;
    loser.join();
  } else {
    Lose();
    const auto start = Clock::now();
    const double cpu_start = ThreadCpuSeconds();
    ok = WriteFile(port, "abc", 3, &moved, nullptr);
    took = SecondsSince(start);
    cpu = ThreadCpuSeconds() - cpu_start;
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(GetLastError(), ERROR_BAD_UNIT);
  EXPECT_EQ(moved, 0u);
  // A missed loss takes the 30 s time-out; the guest's hot-unplug and a
  // loaded host take their own time.
  EXPECT_LT(took, removal ? 15.0 : 5.0);
  EXPECT_LT(cpu, 0.5 * took + 0.05) << "the call spun instead of waiting";
  EXPECT_TRUE(CloseHandle(port));

  if (removal) {
    EXPECT_FALSE(PciUartPresent(loss.tty));
    EXPECT_EQ(OpenPort(loss.port), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  }
}

INSTANTIATE_TEST_SUITE_P(HangUpAndRemoval, LineLost,
                         testing::Values(Loss{"HangUpDuringRead", "COM2", "ttyS1", nullptr, true},
                                         Loss{"HangUpBeforeWrite", "COM2", "ttyS1", nullptr, false},
                                         Loss{"RemovalDuringRead", "COM5", "ttyS4", "pci_uart_5", true},
                                         Loss{"RemovalBeforeWrite", "COM6", "ttyS5", "pci_uart_6", false}),
                         [](const testing::TestParamInfo<Loss>& info) { return std::string(info.param.name); });

}  // namespace
