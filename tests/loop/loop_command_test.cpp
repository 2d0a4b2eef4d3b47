// testrs232-loop run as a technician runs it, on a pseudo-terminal mapped
// as COM1 whose far end keeps the pace the port's speed and stop bits
// imply (tests/support/paced_far_end.h), or behaves as a bad adapter does.
//
// What a pseudo-terminal cannot show: 7 bits and parity (it refuses both,
// so those combinations are not tried here: the 8250 guest and the bench
// try them), modem lines (the wires are not checked) and line-error
// counters (nor is the break). The internal loop is the guest's
// (tests/vm/loop_8250_test.cpp).
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/paced_far_end.h"
#include "tests/support/program_run.h"
#include "tests/support/pty_port.h"
#include "tests/win32/open_port.h"
#include "win32/win32.h"

namespace {

// Runs the real testrs232-loop program as a child process and judges its exit status, its two
// outputs and the state in which it leaves the port. The fixture maps a fresh pseudo-terminal as
// COM1; a test that needs an answering line then puts a PacedFarEnd on the other side before
// starting the program, and keeps it until the program has ended. Status 0 means that what could
// be tried held, 1 that a check failed, and 2 that no verdict was reached: bad arguments, an
// unusable port, nothing to try or an interruption. The last two tests need no port and use no
// fixture.
ProgramRun RunLoop(const std::vector<std::string>& arguments) { return RunProgram(TESTRS232_LOOP_BINARY, arguments); }

class LoopCommandTest : public testing::Test {
 protected:
  // Declared before port, which is built from it and destroyed first. GoogleTest makes a new
  // fixture for each test, so a mapping added in one does not reach the next.
  PortMap map;
  PtyPort port{map, 1};
};

TEST_F(LoopCommandTest, APacedLoopHoldsAndItsRateIsWithinTwoPercent) {
  PacedFarEnd far(port.FarEnd());
  // One and two stop bits, so 10 and 11 bits per character: 960 and about 436.4 characters per
  // second.
  for (const char* only : {"9600:8N1", "4800:8N2"}) {
    SCOPED_TRACE(only);
    const ProgramRun run = RunLoop({"--only", only, "COM1"});
    EXPECT_EQ(run.status, 0) << Said(run);
    std::string check = only;
    // The command line takes 9600:8N1, while the table's row is labelled 9600 8N1.
    check[check.find(':')] = ' ';
    const std::string row = TableRow(run.out, check);
    EXPECT_TRUE(EndsWith(row, "  OK")) << Said(run);
    // "959,8 pour 960,0": the rate measured, then the nominal.
    const std::size_t pour = row.find(" pour ");
    ASSERT_NE(pour, std::string::npos) << row;
    // pour is the offset of the space before the word, so the search for the space in front of the
    // number starts one earlier. In "x 959,8 pour 960,0" the spaces are at 1 and 7, and the five
    // characters from 2 are taken.
    std::string measured = row.substr(row.rfind(' ', pour - 1) + 1, pour - row.rfind(' ', pour - 1) - 1);
    // " pour " is six characters long; the nominal rate runs from there to the next space.
    std::string nominal = row.substr(pour + 6, row.find(' ', pour + 6) - pour - 6);
    // The program prints a decimal comma, at which std::stod stops in the C locale: 959,8 would be
    // read as 959.
    measured[measured.find(',')] = '.';
    nominal[nominal.find(',')] = '.';
    // For a nominal 960 this allows from 940,8 to 979,2.
    EXPECT_NEAR(std::stod(measured), std::stod(nominal), std::stod(nominal) * 0.02) << row;
    EXPECT_NE(run.out.find("Verdict : le port et sa boucle ont tenu"), std::string::npos) << Said(run);
    // No modem lines, no counters on a pseudo-terminal: said, not failed.
    EXPECT_NE(TableRow(run.out, "Fils").find("non vérifié"), std::string::npos) << Said(run);
  }
}

// A far end as a bad adapter behaves, the combination it is caught on, and
// what the row says.
struct BadFarEnd {
  const char* name;
  // Filled by position in the rows, so a field added in the middle of FarEndBehaviour would change
  // what they mean.
  FarEndBehaviour behaviour;
  const char* only;
  const char* row_says;
  const char* detail;  // beneath the row; "" for none
};

void PrintTo(const BadFarEnd& row, std::ostream* os) { *os << row.name; }

// WithParamInterface and not TestWithParam: the fixture already derives from testing::Test, and
// TestWithParam would bring in a second one.
class LoopBadFarEnd : public LoopCommandTest, public testing::WithParamInterface<BadFarEnd> {};

TEST_P(LoopBadFarEnd, IsCaughtAndNamed) {
  const BadFarEnd& bad = GetParam();
  PacedFarEnd far(port.FarEnd(), bad.behaviour);
  const ProgramRun run = RunLoop({"--only", bad.only, "COM1"});
  EXPECT_EQ(run.status, 1) << Said(run);
  std::string check = bad.only;
  check[check.find(':')] = ' ';
  EXPECT_NE(TableRow(run.out, check).find(bad.row_says), std::string::npos) << Said(run);
  EXPECT_NE(run.out.find(bad.detail), std::string::npos) << Said(run);
  // The closing parenthesis and full stop pin the list to this one combination, so a check that a
  // pseudo-terminal cannot make must not appear among the failures.
  EXPECT_NE(run.out.find("Verdict : ÉCHEC, 1 vérification a échoué sur 3 (" + check + ")."), std::string::npos)
      << Said(run);
}

// The offsets expected in the pattern are one less than the far end's own count: 699 for its byte
// 700, and 149 for its byte 150. A change in how many bytes go out before the pattern would move
// both.
INSTANTIATE_TEST_SUITE_P(
    Adapters, LoopBadFarEnd,
    testing::Values(
        BadFarEnd{"AnotherSpeed", {4800}, "9600:8N1", "la vitesse mesurée est de 4800 bauds, pas 9600", ""},
        BadFarEnd{"NoSecondStopBit",
                  {0, true},
                  "9600:8N2",
                  "le second bit de stop semble ignoré : 10 bits par caractère au lieu de 11",
                  ""},
        // The far end counts the first byte, which comes before the pattern.
        BadFarEnd{
            "AByteLostInAFewHundred", {0, false, 300}, "9600:8N1", "5 perdus", "premier écart à l'octet 149 : envoyé"},
        BadFarEnd{"TwoBytesSwapped",
                  {0, false, 0, 700},
                  "9600:8N1",
                  "1 paire inversée",
                  "premier écart à l'octet 699 : envoyé"}),
    [](const testing::TestParamInfo<BadFarEnd>& info) { return std::string(info.param.name); });

TEST_F(LoopCommandTest, NothingBackSaysHowToWireAPlug) {
  PacedFarEnd far(port.FarEnd(), {0, false, 0, 0, true});
  const ProgramRun run = RunLoop({"--quick", "COM1"});
  EXPECT_EQ(run.status, 1) << Said(run);
  // The advice is matched in pieces, so the words between them may change, but the pins to join
  // must all be named.
  for (const char* said :
       {"Rien n'est revenu", "broche 2 (RX) reliée à la broche 3 (TX)", "broche 7 (RTS) reliée à la broche 8 (CTS)",
        "broches 4 (DTR), 6 (DSR) et 1 (DCD)", "Verdict : ÉCHEC"})
    EXPECT_NE(run.out.find(said), std::string::npos) << said << "\n" << Said(run);
}

TEST_F(LoopCommandTest, TheDefaultRunSaysWhatAPseudoTerminalCannotTry) {
  PacedFarEnd far(port.FarEnd());
  const ProgramRun run = RunLoop({"COM1"});
  // Combinations that could not be tried do not count as failures: the run still ends with 0,
  // provided that those tried have held.
  EXPECT_EQ(run.status, 0) << Said(run);
  for (const char* held : {"9600 8N1", "9600 8N2", "4800 8N1", "1200 8N1"})
    EXPECT_TRUE(EndsWith(TableRow(run.out, held), "  OK")) << held << "\n" << Said(run);
  for (const char* not_tried : {"9600 8E1", "9600 7E1", "2400 7E2"})
    EXPECT_NE(TableRow(run.out, not_tried).find("non essayé : un pseudo-terminal ne prend ni 7 bits ni parité"),
              std::string::npos)
        << not_tried << "\n"
        << Said(run);
  // The summary must repeat what was left out, so that a good verdict is not taken to cover parity
  // or 7 bits.
  EXPECT_NE(run.out.find("non faites ici : 9600 8E1"), std::string::npos) << Said(run);
  // Progress goes to a terminal only.
  EXPECT_EQ(run.err, "");
}

// On a terminal the run says how far it is, on one line rewritten, and
// clears it before the table.
TEST_F(LoopCommandTest, ShowsItsProgressOnATerminal) {
  PacedFarEnd far(port.FarEnd());
  int terminal = -1;
  // Makes the new terminal the child's standard input, output and error, so that the program finds
  // itself on a terminal, unlike in the tests that capture its output.
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Returns only if it fails. The argument list is variadic, so the null that ends it must be
    // cast to a pointer type.
    execl(TESTRS232_LOOP_BINARY, TESTRS232_LOOP_BINARY, "--quick", "COM1", static_cast<char*>(nullptr));
    // _exit and not exit: the child is a copy of the test program and must not run its exit
    // handlers or flush its buffers. 127 then fails the status check below.
    _exit(127);
  }
  std::string said;
  char buffer[4096];
  ssize_t got = 0;
  // EIO once the child has ended and its terminal closed.
  while ((got = read(terminal, buffer, sizeof buffer)) > 0) said.append(buffer, static_cast<std::size_t>(got));
  close(terminal);
  int status = 0;
  // Done only after the output has been read to its end: a child blocked on a full terminal buffer
  // would never exit, and this wait would not return.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
  // The carriage return goes back to the first column and the escape sequence erases to the end of
  // the line, which is how one line is rewritten.
  EXPECT_NE(said.find("\r\033[KEssai 1/3 : 9600 8N1 … "), std::string::npos) << said;
  EXPECT_NE(said.find(" %"), std::string::npos) << said;
  // The terminal turns the program's newline into carriage return and newline, hence the \r before
  // \n.
  EXPECT_NE(said.find("\r\033[K\r\n"), std::string::npos) << "cleared before the table\n" << said;
}

// 7 bits and parity alone: nothing of the data could be tried.
TEST_F(LoopCommandTest, NoCombinationItCanTakeIsNoTest) {
  PacedFarEnd far(port.FarEnd());
  const ProgramRun run = RunLoop({"--only", "2400:7E2", "COM1"});
  // Not 0, since nothing was shown to work, and not 1, since nothing was shown to fail.
  EXPECT_EQ(run.status, 2) << Said(run);
  EXPECT_NE(TableRow(run.out, "2400 7E2").find("non essayé"), std::string::npos) << Said(run);
}

TEST_F(LoopCommandTest, LeavesThePortAsItFoundIt) {
  // Settings of the port's own: 2400 bauds, two stop bits, a line
  // discipline's modes.
  termios before{};
  ASSERT_EQ(tcgetattr(port.SlaveFd(), &before), 0);
  // Chosen to differ from what the quick run sets, 9600 with one stop bit, so that settings left
  // behind by the program would show.
  cfsetispeed(&before, B2400);
  cfsetospeed(&before, B2400);
  before.c_cflag |= CSTOPB;
  before.c_lflag |= ICANON | ECHO;
  ASSERT_EQ(tcsetattr(port.SlaveFd(), TCSANOW, &before), 0);
  // Read back because tcsetattr reports success even if only some of the changes were made; before
  // must hold what the terminal really took.
  ASSERT_EQ(tcgetattr(port.SlaveFd(), &before), 0);
  PacedFarEnd far(port.FarEnd());
  const ProgramRun run = RunLoop({"--quick", "COM1"});
  EXPECT_EQ(run.status, 0) << Said(run);
  termios after{};
  ASSERT_EQ(tcgetattr(port.SlaveFd(), &after), 0);
  EXPECT_EQ(cfgetospeed(&after), B2400);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  // And free: the window's open takes it.
  HANDLE again = OpenPort("COM1");
  EXPECT_NE(again, INVALID_HANDLE_VALUE) << GetLastError();
  if (again != INVALID_HANDLE_VALUE) CloseHandle(again);
}

TEST_F(LoopCommandTest, CtrlCEndsItCleanlyAtAnyMoment) {
  termios before{};
  ASSERT_EQ(tcgetattr(port.SlaveFd(), &before), 0);
  PacedFarEnd far(port.FarEnd());
  // While the probe waits, and in the middle of a pattern.
  for (std::size_t after_bytes : {std::size_t{0}, std::size_t{300}}) {
    SCOPED_TRACE(after_bytes);
    // The far end's count goes on through both rounds, so each round measures from where the last
    // one ended.
    const std::size_t taken = far.Taken();
    // Started without waiting, as the signal has to arrive while the program runs. It is the
    // default run, longer than the quick one.
    const StartedProgram started = StartProgram(TESTRS232_LOOP_BINARY, {"COM1"});
    // A limit, so that a program that sends nothing does not hang the test. With after_bytes at 0
    // the wait ends at the first byte, and with 300 at the 301st.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (far.Taken() < taken + after_bytes + 1 && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const auto sent = std::chrono::steady_clock::now();
    kill(started.pid, SIGINT);
    const ProgramRun run = FinishProgram(started);
    // The clock was read before the signal, so the second allowed covers stopping, putting the
    // port back and exiting.
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(1000));
    // An exit status and a message show that the program handled the signal itself and was not
    // simply ended by it.
    EXPECT_EQ(run.status, 2) << Said(run);
    EXPECT_NE(run.err.find("interrompu ; COM1 est remis comme il était"), std::string::npos) << Said(run);
    termios after{};
    ASSERT_EQ(tcgetattr(port.SlaveFd(), &after), 0);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    // Free, and put back by us too, as an open makes it raw.
    HANDLE again = OpenPort("COM1");
    EXPECT_NE(again, INVALID_HANDLE_VALUE) << GetLastError();
    if (again != INVALID_HANDLE_VALUE) {
      // Without this the second round would start from the raw settings left by our own open, and
      // its comparison with before would no longer mean anything.
      EXPECT_TRUE(win32::PutBackFoundState(again));
      CloseHandle(again);
    }
  }
}

TEST_F(LoopCommandTest, APortItCannotUseIsSaidWithTheWindowsReasons) {
  {
    // Held by the test's own process while the program runs, so the refusal comes from a real
    // second open. It is closed only after the run is judged.
    HANDLE held = OpenPort("COM1");
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const ProgramRun busy = RunLoop({"--quick", "COM1"});
    EXPECT_EQ(busy.status, 2) << Said(busy);
    EXPECT_NE(busy.err.find("testrs232-loop : Impossible d'ouvrir COM1 (" + port.Device() +
                            ") : le port est déjà utilisé par un autre programme. Quittez ce programme, puis "
                            "relancez testrs232-loop."),
              std::string::npos)
        << Said(busy);
    EXPECT_EQ(busy.out, "");
    CloseHandle(held);
  }
  // COM2 is mapped, but to a path where nothing exists, so the message has to name both the port
  // and the path.
  map.Map(2, map.Directory() + "/unplugged");
  const ProgramRun missing = RunLoop({"COM2"});
  EXPECT_EQ(missing.status, 2) << Said(missing);
  EXPECT_NE(missing.err.find("Impossible d'ouvrir COM2 (" + map.Directory() +
                             "/unplugged) : aucun périphérique n'existe à cet emplacement"),
            std::string::npos)
      << Said(missing);
}

TEST_F(LoopCommandTest, TheInternalLoopIsSaidMissingOnAPseudoTerminal) {
  // Here only as a witness: a byte sent in spite of the refusal would show in its count.
  PacedFarEnd far(port.FarEnd());
  const ProgramRun run = RunLoop({"--internal", "--quick", port.Device()});
  EXPECT_EQ(run.status, 2) << Said(run);
  EXPECT_NE(run.err.find(port.Device() + " n'offre pas de boucle interne"), std::string::npos) << Said(run);
  EXPECT_EQ(far.Taken(), 0u) << "nothing is sent without the loop asked for";
}

TEST_F(LoopCommandTest, ADevicePathIsTheDeviceItself) {
  PacedFarEnd far(port.FarEnd());
  const ProgramRun run = RunLoop({"--quick", port.Device()});
  EXPECT_EQ(run.status, 0) << Said(run);
  // The first line must name the path as it was given, not a COM number that happens to be mapped
  // to it.
  EXPECT_EQ(run.out.rfind("Port : " + port.Device() + ", pseudo-terminal\n", 0), 0u) << Said(run);
}

TEST(LoopCommandUsage, BadArgumentsAreRefusedWithoutTouchingAPort) {
  struct {
    std::vector<std::string> arguments;
    const char* says;
  } rows[] = {
      {{}, "il faut un port"},
      {{"--only", "19200:8N1", "COM1"}, "« 19200:8N1 » n'est pas une combinaison"},
      {{"--only"}, "--only prend une combinaison"},
      {{"--quick", "--only", "2400:7E2", "COM1"}, "--quick et --only ne vont pas ensemble"},
      {{"--loud", "COM1"}, "option inconnue : --loud"},
      {{"COM1", "COM2"}, "un seul port à la fois"},
      {{"--help", "COM1"}, "--help ne prend rien d'autre"},
  };
  for (const auto& row : rows) {
    const ProgramRun run = RunLoop(row.arguments);
    EXPECT_EQ(run.status, 2) << row.says;
    // A prefix test: the reason must be the first thing on standard error, with nothing printed
    // before it.
    EXPECT_EQ(run.err.rfind(std::string("testrs232-loop : ") + row.says, 0), 0u) << Said(run);
    EXPECT_NE(run.err.find("Voir « testrs232-loop --help »."), std::string::npos) << Said(run);
  }
}

TEST(LoopCommandUsage, HelpAndVersionStateTheLicence) {
  // Help that was asked for goes to standard output with status 0, whereas refused arguments go to
  // standard error with 2.
  const ProgramRun help = RunLoop({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage : testrs232-loop", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("GPL-3.0-or-later"), std::string::npos) << help.out;
  const ProgramRun version = RunLoop({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("testrs232-loop (TestRS232) ", 0), 0u) << version.out;
  EXPECT_NE(version.out.find("GPL-3.0-or-later"), std::string::npos) << version.out;
}

}  // namespace
