// "OK": the held port released, the chosen one opened and configured, and
// what the operator is told when that fails.
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "tests/support/child_process.h"
#include "tests/system/window_fixture.h"

namespace {
using as_operator::Click;
using as_operator::ClickRadioItem;
using as_operator::PickComboItem;

// The re-run at the end of the file picks its test by this class's name, as text inside a shell
// command. Renaming the class or that test means changing the filter too, or the child process
// runs nothing.
class PortInitialisationTest : public WindowTest {};

// Gives a termios constant such as B4800, to be compared with others of its kind and not with a
// number of bauds.
speed_t FarSpeed(const PtyPort& port) {
  const termios t = port.FarEndSettings();
  return cfgetospeed(&t);
}

// One row: what the operator clicks, then what the device and the DCB must hold after "OK".
struct Settings {
  const char* name;
  // Positions in the radio groups, counted from 0, not values: bits 0 asks for 7 data bits and
  // bits 1 for 8, stops 1 for two stop bits, flow 2 for XON/XOFF.
  int speed, parity, bits, stops, flow;
  speed_t far_speed;
  bool two_stops, xon_xoff;
  BYTE parity_code;
  DWORD dtr, rts;
};

// GoogleTest finds this overload by the argument's type and prints the row's name in its reports;
// without it the row would appear as raw bytes.
void PrintTo(const Settings& s, std::ostream* out) { *out << s.name; }

class ChosenSettingsTest : public WindowTest, public ::testing::WithParamInterface<Settings> {};

// The choices go in through the window's own controls, and the outcome is read in two places: the
// termios at the pseudo-terminal's far end, which shows what reached the device, and the DCB,
// which shows what was asked for.
TEST_P(ChosenSettingsTest, OpenTheChosenPortWithTheChosenSettings) {
  const Settings& s = GetParam();
  PtyPort com2(ports, 2);
  // The list counts from 0, so item 1 is COM2. A port other than the first shows that the choice
  // is followed.
  PickComboItem(form->Conf_com, 1);
  ClickRadioItem(form->Conf_vitesse, s.speed);
  ClickRadioItem(form->Conf_parite, s.parity);
  ClickRadioItem(form->Conf_nbbits, s.bits);
  ClickRadioItem(form->Conf_nbstops, s.stops);
  ClickRadioItem(form->Conf_protocole, s.flow);
  Click(form->OK_init);

  // The checks below mean nothing without an open port, so the test stops here. The window's
  // message explains the failure, and is read only if there is one.
  ASSERT_NE(form->State.line.Port_com(), nullptr) << (messages.Messages().empty() ? "" : messages.Messages()[0]);
  ExpectInitialised(true);
  EXPECT_TRUE(messages.Messages().empty());
  const termios far = com2.FarEndSettings();
  EXPECT_EQ(cfgetospeed(&far), s.far_speed);
  EXPECT_EQ((far.c_cflag & CSTOPB) != 0, s.two_stops);
  EXPECT_EQ((far.c_iflag & IXON) != 0, s.xon_xoff);
  EXPECT_EQ((far.c_iflag & IXOFF) != 0, s.xon_xoff);

  // Parity and data bits are checked in the DCB alone: Linux forces a pseudo-terminal to 8 bits
  // without parity, so the far end would show the same for every row.
  EXPECT_EQ(form->State.line.Dcb_ligne().Parity, s.parity_code);
  EXPECT_EQ(form->State.line.Dcb_ligne().ByteSize, s.bits == 0 ? 7 : 8);
  EXPECT_EQ(form->State.line.Dcb_ligne().StopBits, s.two_stops ? TWOSTOPBITS : ONESTOPBIT);
  EXPECT_EQ(form->State.line.Dcb_ligne().fBinary, 1u);
  // Stays 0 in the even and odd rows too: the parity code is set without turning on the DCB's
  // parity checking.
  EXPECT_EQ(form->State.line.Dcb_ligne().fParity, 0u);
  EXPECT_EQ(form->State.line.Dcb_ligne().fDtrControl, s.dtr);
  EXPECT_EQ(form->State.line.Dcb_ligne().fRtsControl, s.rts);
  EXPECT_EQ(form->State.line.Dcb_ligne().fOutX, s.xon_xoff ? 1u : 0u);
  EXPECT_EQ(form->State.line.Dcb_ligne().fInX, s.xon_xoff ? 1u : 0u);
  EXPECT_EQ(form->State.line.Dcb_ligne().fOutxCtsFlow, 0u);
  EXPECT_EQ(form->State.line.Dcb_ligne().fOutxDsrFlow, 0u);
  // 13 is the carriage return, the same whatever the choices.
  EXPECT_EQ(form->State.line.Dcb_ligne().EvtChar, 13);
}

// "XON/XOFF" leaves DTR and RTS as the defaults give them (enabled);
// "RTS/CTS et DTR/DSR" raises the lines without any handshake.
INSTANTIATE_TEST_SUITE_P(Choices, ChosenSettingsTest,
                         ::testing::Values(Settings{"Baud9600NoneNoFlow", 0, 0, 1, 0, 0, B9600, false, false, NOPARITY,
                                                    DTR_CONTROL_DISABLE, RTS_CONTROL_DISABLE},
                                           Settings{"Baud4800EvenXonXoff", 1, 1, 0, 1, 2, B4800, true, true, EVENPARITY,
                                                    DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE},
                                           Settings{"Baud2400OddLines", 2, 2, 1, 0, 1, B2400, false, false, ODDPARITY,
                                                    DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE},
                                           Settings{"Baud1200TwoStops", 3, 0, 0, 1, 0, B1200, true, false, NOPARITY,
                                                    DTR_CONTROL_DISABLE, RTS_CONTROL_DISABLE}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PortInitialisationTest, NoPortChosenYetOpensCom1AndHidesTheViews) {
  PtyPort com1(ports, 1);
  // Shown by hand first, so that finding them hidden at the end proves that something hid them.
  form->Chaine_recue->Show();
  form->Chaine_a_emettre->Show();
  ClickRadioItem(form->Conf_vitesse, 1);
  Click(form->OK_init);
  ASSERT_NE(form->State.line.Port_com(), nullptr);
  EXPECT_EQ(FarSpeed(com1), B4800);
  ExpectInitialised(true);
  for (TControl* view : std::initializer_list<TControl*>{form->Chaine_a_emettre, form->Trame_affichee, form->NBcarlus,
                                                         form->OK_emet_trame, form->Chaine_recue, form->Nbre_car_lus})
    EXPECT_FALSE(view->Visible()) << view->Name().ToUtf8();
}

// Ports are opened for one holder at a time, so the second "OK" succeeds only if it releases the
// first handle before it opens again.
TEST_F(PortInitialisationTest, OkTwiceReopensTheSamePort) {
  PtyPort com1(ports, 1);
  OpenWithSpeed(0);
  ASSERT_NE(form->State.line.Port_com(), nullptr);
  Click(form->OK_init);
  ASSERT_NE(form->State.line.Port_com(), nullptr) << "the first handle was not released before the second open";
  ExpectInitialised(true);
  EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(PortInitialisationTest, XonXoffThenNoneLeavesXonXoffOff) {
  PtyPort com1(ports, 1);
  ClickRadioItem(form->Conf_protocole, 2);
  Click(form->OK_init);
  // XON/XOFF must have reached the device first, or finding it off at the end would prove nothing.
  ASSERT_TRUE(com1.FarEndSettings().c_iflag & IXON);
  ClickRadioItem(form->Conf_protocole, 0);
  Click(form->OK_init);
  EXPECT_EQ(form->State.line.Dcb_ligne().fOutX, 0u);
  EXPECT_EQ(form->State.line.Dcb_ligne().fInX, 0u);
  // The lines must come back down as well: XON/XOFF had left both enabled.
  EXPECT_EQ(form->State.line.Dcb_ligne().fDtrControl, DTR_CONTROL_DISABLE);
  EXPECT_EQ(form->State.line.Dcb_ligne().fRtsControl, RTS_CONTROL_DISABLE);
  EXPECT_FALSE(com1.FarEndSettings().c_iflag & (IXON | IXOFF));
}

// Clicking another speed only marks the settings as not applied: the handle, the far end's 9600
// bauds and the view shown stay as they were. The 1200 bauds reach the device with the next "OK".
TEST_F(PortInitialisationTest, ASettingsChangeKeepsThePortAndItsConfiguration) {
  PtyPort com1(ports, 1);
  OpenWithSpeed(0);
  const HANDLE held = form->State.line.Port_com();
  form->Chaine_recue->Show();
  ClickRadioItem(form->Conf_vitesse, 3);
  EXPECT_EQ(form->State.line.Port_com(), held);
  EXPECT_EQ(FarSpeed(com1), B9600);
  EXPECT_TRUE(form->Chaine_recue->Visible());
  ExpectInitialised(false);
  Click(form->OK_init);
  EXPECT_EQ(FarSpeed(com1), B1200);
}

// Every failure: nothing held, the exchange closed, and one message that
// names the port, its device and the reason.
struct Failure {
  const char* name;
  DeviceOfRow target;        // where COM1 points
  const char* reason;        // a part of the message
  bool target_named = true;  // the message names it (a looping link leads nowhere to name)
};

void PrintTo(const Failure& f, std::ostream* out) { *out << f.name; }

std::string ItsOwnEntry(const PortMap& ports) { return ports.Entry(1); }

class OpenFailureTest : public WindowTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(OpenFailureTest, IsReportedAndNothingIsHeld) {
  const Failure& f = GetParam();
  const std::string target = f.target(ports);
  struct stat device {};
  if (target.rfind("/dev/", 0) == 0 && f.name != std::string("Missing") && stat(target.c_str(), &device) != 0)
    GTEST_SKIP() << target << " is not here (a minimal /dev, as a package build has, holds no consoles)";
  ports.Map(1, target);
  struct stat before {};
  const bool there_before = stat(target.c_str(), &before) == 0;
  // A port held before shows that a failed "OK" also withdraws it.
  PtyPort com2(ports, 2);
  PickComboItem(form->Conf_com, 1);
  Click(form->OK_init);
  ASSERT_NE(form->State.line.Port_com(), nullptr);
  PickComboItem(form->Conf_com, 0);
  Click(form->OK_init);

  EXPECT_EQ(form->State.line.Port_com(), nullptr);
  ExpectInitialised(false);
  ASSERT_EQ(messages.Messages().size(), 1u);
  const std::string& message = messages.Messages()[0];
  EXPECT_NE(message.find("COM1"), std::string::npos) << message;
  if (f.target_named) {
    // The device, or where its link leads (/dev/ptmx to pts/ptmx in a
    // package build's /dev).
    std::error_code unresolved;
    const std::string resolved = std::filesystem::canonical(target, unresolved).string();
    EXPECT_TRUE(message.find(target) != std::string::npos ||
                (!unresolved && message.find(resolved) != std::string::npos))
        << message;
  }
  EXPECT_NE(message.find(f.reason), std::string::npos) << message;

  // Nothing is ever created or written at the port's target.
  struct stat after {};
  EXPECT_EQ(stat(target.c_str(), &after) == 0, there_before);
  if (there_before && S_ISREG(before.st_mode)) {
    EXPECT_EQ(after.st_size, before.st_size);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, OpenFailureTest,
                         ::testing::Values(Failure{"Missing", At("/dev/testrs232-no-such-device"),
                                                   "aucun périphérique"},
                                           Failure{"DevNull", At("/dev/null"), "pas un port série"},
                                           Failure{"RegularFile", PlainFile, "pas un port série"},
                                           Failure{"Directory", At("/tmp"), "pas un port série"},
                                           // Of the tty class, but no serial line.
                                           Failure{"OperatorsTerminal", At("/dev/tty"), "pas un port série"},
                                           Failure{"Console", At("/dev/console"), "pas un port série"},
                                           Failure{"VirtualConsole", At("/dev/tty1"), "pas un port série"},
                                           Failure{"Multiplexer", At("/dev/ptmx"), "pas un port série"},
                                           Failure{"LoopingLink", ItsOwnEntry, "boucle", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The serial line that the system writes its console to is not taken,
// and the operator is told why. Only where the console is on such a line.
TEST_F(PortInitialisationTest, TheSystemsSerialConsoleIsRefusedWithItsOwnReason) {
  // The kernel lists the active consoles here, separated by spaces. From "tty0 ttyS0", tty0 is
  // passed over because a digit follows "tty", and ttyS0 gives /dev/ttyS0; the last match wins. If
  // the file cannot be read, line stays empty and the test is skipped.
  std::ifstream active("/sys/class/tty/console/active");
  std::string name, line;
  while (active >> name)
    if (name.rfind("tty", 0) == 0 && name.size() > 3 && !std::isdigit(static_cast<unsigned char>(name[3])))
      line = "/dev/" + name;
  struct stat status {};
  if (line.empty() || stat(line.c_str(), &status) != 0) GTEST_SKIP() << "the console is on no serial line here";
  ports.Map(1, line);
  const std::string message = OpenRefused();
  EXPECT_NE(message.find("COM1 (" + line + ")"), std::string::npos) << message;
  EXPECT_NE(message.find("console du système"), std::string::npos) << message;
  // Another port is wanted: the serial devices present are given.
  EXPECT_NE(message.find(" présent"), std::string::npos) << message;
}

// Another program holds the port with flock; once it lets go, "OK" opens.
TEST_F(PortInitialisationTest, BusyPortIsReportedThenOpensWhenReleased) {
  PtyPort com1(ports, 1);
  {
    // The lock lives as long as the child's descriptor, so it goes when holder is destroyed at the
    // end of this block. O_NOCTTY keeps the device from becoming the child's controlling terminal,
    // and _exit leaves without running the exit handlers copied from the test.
    const HoldingChild holder([&] {
      const int fd = open(com1.Device().c_str(), O_RDWR | O_NOCTTY);
      if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
    });
    const std::string message = OpenRefused();
    EXPECT_NE(message.find("déjà utilisé"), std::string::npos) << message;
  }
  Click(form->OK_init);
  EXPECT_NE(form->State.line.Port_com(), nullptr);
  ExpectInitialised(true);
}

// Settings that the device refuses: the port is not kept, and it says so.
// fNull is one that the defaults never reset, so it stays from before.
TEST_F(PortInitialisationTest, RefusedSettingsAreReportedAndThePortIsReleased) {
  PtyPort com1(ports, 1);
  // The session's own block, changed as no window can: the object is not
  // const, only the way to it.
  const_cast<DCB&>(form->State.line.Dcb_ligne()).fNull = 1;
  const std::string message = OpenRefused();
  EXPECT_NE(message.find("refuse ces réglages"), std::string::npos) << message;
  HANDLE again = CreateFileA("COM1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(again, INVALID_HANDLE_VALUE) << "the refused port was left held";
  if (again != INVALID_HANDLE_VALUE) CloseHandle(again);
}

// A device the operator may not open, tried as a user without rights: the
// test runs itself again as "nobody" against a root-owned pseudo-terminal.
struct DropPrivileges {
  // A namespace-scope object is built before main, so the re-run is already "nobody" when its test
  // starts. In an ordinary run the variable is absent and nothing changes. A failed drop ends the
  // process with a code of its own, which the parent sees as a failure.
  DropPrivileges() {
    if (std::getenv("TESTRS232_AS_NOBODY") == nullptr) return;
    if (!BecomeNobody()) _exit(kCannotDropPrivileges);
  }
} drop_privileges;

// Plays two parts: without the variable it makes the device, starts itself again and judges the
// exit status; with it, it is the child that tries "OK".
TEST_F(PortInitialisationTest, InaccessibleDeviceTellsHowToGetAccess) {
  const char* device = std::getenv("TESTRS232_DEVICE");
  if (std::getenv("TESTRS232_AS_NOBODY") == nullptr) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make a device that another user may not open";
    PtyPort com1(ports, 1);
    // The path goes through this process's pid because /proc/self would mean the shell that
    // system() starts. com1 outlives the call, so the device exists for as long as the child runs.
    const std::string command = std::string("TESTRS232_AS_NOBODY=1 TESTRS232_DEVICE=") + com1.Device() + " /proc/" +
                                std::to_string(getpid()) +
                                "/exe --gtest_filter=PortInitialisationTest.InaccessibleDeviceTellsHowToGetAccess";
    const int status = std::system(command.c_str());
    // WEXITSTATUS has a meaning only after a normal exit, so a child killed by a signal is ruled
    // out first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "as nobody: status " << status;
    return;
  }
  // The child has a port map of its own, so COM1 is pointed again at the parent's device.
  ports.Map(1, device);
  const std::string message = OpenRefused();
  EXPECT_NE(message.find("accès refusé"), std::string::npos) << message;
  EXPECT_NE(message.find("dialout"), std::string::npos) << message;
  EXPECT_NE(message.find(device), std::string::npos) << message;
}
}  // namespace
