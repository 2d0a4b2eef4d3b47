// testrs232-loop on the kernel's 8250 driver, in a QEMU guest, as a
// technician runs it (the guest's /bin/testrs232-loop, the same program as
// on a desktop): ttyS1 is a 16550 whose line leads nowhere (a null
// chardev), so that only its internal loop brings anything back; ttyS2 has
// no UART behind it. The registers are read through the host's monitor.
//
// What the emulator cannot show: it does not pace (the bytes come back at
// once, whatever the speed), so the rate is said not measurable here; it
// keeps 7 bits and parity in its registers but puts no parity bit on the
// wire, so a parity the adapter ignores cannot be caught here (the bench
// catches it, make test-hw).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/program_run.h"
#include "tests/vm/guest/uart.h"

namespace {

const char kLoop[] = "/bin/testrs232-loop";
constexpr std::uint8_t kLoopBit = 0x10;  // MCR bit 4

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class Loop8250 : public testing::Test {
 protected:
  // Settings of the line's own, 4800 bauds 7O2, left by another program.
  void SetUp() override {
    ASSERT_GT(base_, 0);
    const int fd = open("/dev/ttyS1", O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios settings{};
    ASSERT_EQ(tcgetattr(fd, &settings), 0);
    cfsetispeed(&settings, B4800);
    cfsetospeed(&settings, B4800);
    settings.c_cflag = (settings.c_cflag & ~CSIZE) | CS7 | PARENB | PARODD | CSTOPB;
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &settings), 0);
    close(fd);
    line_control_ = uart::Read(base_ + uart::kLineControl);
    modem_control_ = uart::Read(base_ + uart::kModemControl);
    divisor_ = uart::Divisor(base_);
    ASSERT_EQ(line_control_ & 0x3f, 0x0e) << "7O2";
  }
  // The UART as the run found it: no loop, the same speed, framing and
  // lines.
  void ExpectPutBack() {
    EXPECT_EQ(uart::Read(base_ + uart::kModemControl) & kLoopBit, 0) << "internal loop left on";
    EXPECT_EQ(uart::Read(base_ + uart::kLineControl), line_control_);
    EXPECT_EQ(uart::Read(base_ + uart::kModemControl), modem_control_);
    EXPECT_EQ(uart::Divisor(base_), divisor_);
  }
  const int base_ = uart::Base("ttyS1");
  std::uint8_t line_control_ = 0, modem_control_ = 0;
  unsigned divisor_ = 0;
};

TEST_F(Loop8250, TheInternalLoopPassesEveryCombinationAndSaysTheRateCannotBeMeasured) {
  const auto start = std::chrono::steady_clock::now();
  const ProgramRun run = RunProgram(kLoop, {"--internal", "/dev/ttyS1"});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(run.status, 0) << Said(run);
  EXPECT_TRUE(Has(run.out, "Boucle : la boucle interne de l'UART")) << Said(run);
  // 7 bits and parity too: the driver keeps them.
  for (const char* check :
       {"9600 8N1", "9600 8N2", "9600 8E1", "9600 8O1", "9600 7E1", "9600 7O2", "4800 8N1", "2400 7E2", "1200 8N1"}) {
    const std::string row = TableRow(run.out, check);
    EXPECT_TRUE(EndsWith(row, "  OK")) << check << "\n" << Said(run);
    EXPECT_TRUE(Has(row, "non mesurable")) << row;
  }
  EXPECT_TRUE(Has(run.out, "\nDébit non mesurable : les octets reviennent bien plus vite")) << Said(run);
  // The UART's own loop: DTR back as DSR, RTS as CTS.
  const std::string wires = TableRow(run.out, "Fils");
  EXPECT_TRUE(Has(wires, "DTR → DSR, RTS → CTS") && EndsWith(wires, "  OK")) << Said(run);
  // The emulator loops bytes and not a break, and does not pace: not made.
  EXPECT_TRUE(Has(TableRow(run.out, "Break"), "non vérifié : aucun break n'est revenu")) << Said(run);
  EXPECT_TRUE(Has(run.out, "Verdict : le port et sa boucle ont tenu toutes les vérifications faites")) << Said(run);
  EXPECT_TRUE(Has(run.out, "(non faites ici : Break, le débit).")) << Said(run);
  std::printf("%s[ figure ] default run with the internal loop: %.1f s\n", run.out.c_str(), seconds);
  ExpectPutBack();
}

TEST_F(Loop8250, WithoutTheLoopNothingComesBackAndThePlugIsExplained) {
  const ProgramRun run = RunProgram(kLoop, {"--quick", "/dev/ttyS1"});
  EXPECT_EQ(run.status, 1) << Said(run);
  EXPECT_TRUE(Has(run.out, "Rien n'est revenu")) << Said(run);
  EXPECT_TRUE(Has(run.out, "broche 2 (RX) reliée à la broche 3 (TX)")) << Said(run);
  ExpectPutBack();
}

// The internal loop's runs end before a signal could come (the emulator
// does not pace); without it the first byte is waited for, a second long.
TEST_F(Loop8250, CtrlCPutsTheUartBackAsItWas) {
  const StartedProgram started = StartProgram(kLoop, {"--only", "1200:7E2", "/dev/ttyS1"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(started.pid, SIGINT);
  const ProgramRun run = FinishProgram(started);
  EXPECT_EQ(run.status, 2) << Said(run);
  EXPECT_TRUE(Has(run.err, "interrompu ; /dev/ttyS1 est remis comme il était")) << Said(run);
  ExpectPutBack();
}

TEST(Loop8250Refusals, ALineWithNoUartIsSaidWithTheWindowsWords) {
  const ProgramRun run = RunProgram(kLoop, {"--internal", "--quick", "/dev/ttyS2"});
  EXPECT_EQ(run.status, 2) << Said(run);
  EXPECT_TRUE(Has(run.err, "Impossible d'ouvrir /dev/ttyS2 : aucun périphérique n'existe à cet emplacement"))
      << Said(run);
}

}  // namespace
