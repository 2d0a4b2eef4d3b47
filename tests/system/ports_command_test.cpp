// testrs232-ports run as a user runs it, in the port map of the test's
// XDG_CONFIG_HOME, then the window's "OK" on what it mapped.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ports/ports_command.h"
#include "port_map/ports_given.h"
#include "tests/support/child_process.h"
#include "tests/support/program_run.h"
#include "tests/system/window_fixture.h"

namespace {

using CommandRun = ProgramRun;

// The command run; a test that runs it as another user gives a copy that
// user may run (the build tree may be in a folder only we can enter).
std::string ports_binary = TESTRS232_PORTS_BINARY;

// Starts the command; Finish collects what it said.
StartedProgram StartPorts(const std::vector<std::string>& arguments, const std::string& directory = ".") {
  return StartProgram(ports_binary, arguments, directory);
}

CommandRun Finish(const StartedProgram& started) { return FinishProgram(started); }

CommandRun RunPorts(const std::vector<std::string>& arguments, const std::string& directory = ".") {
  return Finish(StartPorts(arguments, directory));
}

class PortsCommandTest : public WindowTest {
 protected:
  // The window's "OK" on COMn: true when it opened the pseudo-terminal,
  // seen from its far end (the speed picked reaches it).
  bool WindowOpens(unsigned number, PtyPort& port) {
    as_operator::PickComboItem(form->Conf_com, static_cast<int>(number) - 1);
    OpenWithSpeed(1);
    const termios far = port.FarEndSettings();
    const bool opened = form->State.line.Port_com() != nullptr && cfgetospeed(&far) == B4800;
    if (form->State.line.Port_com() != nullptr) form->State.line.Close();
    return opened;
  }
};

TEST_F(PortsCommandTest, MapsAPortThatTheWindowThenOpens) {
  PtyPort cable(ports, 3);
  ports.Unmap(2);
  const CommandRun run = RunPorts({"COM2", cable.Device()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "COM2 → " + cable.Device() + " : pseudo-terminal\n");
  EXPECT_EQ(LinkText(ports.Entry(2)), cable.Device());
  EXPECT_TRUE(WindowOpens(2, cable));
  EXPECT_TRUE(messages.Messages().empty()) << messages.Messages()[0];
}

// A by-id name stays as given, so that the map survives replugging; here a
// link of the test's own stands for udev's.
TEST_F(PortsCommandTest, KeepsALastingNameAsGivenAndReplacesOnlyItsOwnLink) {
  PtyPort cable(ports, 3);
  const std::string by_id = ports.Directory() + "/usb-Test_Adapter_T1-if00-port0";
  ASSERT_EQ(symlink(cable.Device().c_str(), by_id.c_str()), 0);
  const CommandRun run = RunPorts({"COM1", by_id});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "COM1 → " + by_id + ", soit " + cable.Device() + " : pseudo-terminal\n");
  EXPECT_EQ(LinkText(ports.Entry(1)), by_id);
  EXPECT_TRUE(WindowOpens(1, cable));
}

TEST_F(PortsCommandTest, ARelativePathIsTakenFromWhereTheCommandRuns) {
  PtyPort cable(ports, 3);
  ASSERT_EQ(symlink(cable.Device().c_str(), (ports.Directory() + "/cable-end").c_str()), 0);
  const CommandRun run = RunPorts({"COM1", "./cable-end"}, ports.Directory());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(LinkText(ports.Entry(1)), ports.Directory() + "/cable-end");
  EXPECT_TRUE(WindowOpens(1, cable));
}

// A map whose folders are all still to be made, up to the top level: they
// are made as mkdir -p makes them (this once walked past the root for ever).
TEST_F(PortsCommandTest, MakesTheMapsFoldersUpFromTheRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may make a folder at the top level";
  PtyPort cable(ports, 3);
  const std::string top = "/testrs232-map-" + std::to_string(getpid());
  const std::string saved = std::getenv("XDG_CONFIG_HOME");
  setenv("XDG_CONFIG_HOME", (top + "/config").c_str(), 1);
  const CommandRun run = RunPorts({"COM2", cable.Device()});
  setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  const std::string link = LinkText(top + "/config/testrs232/ports/COM2");
  std::filesystem::remove_all(top);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(link, cable.Device());
}

// Records that cannot be kept up to date are said by the listing and by a
// map, which then fail; the link asked for by hand is made all the same.
TEST_F(PortsCommandTest, RecordsThatCannotBeKeptAreSaid) {
  PtyPort cable(ports, 3);
  std::filesystem::create_directories(GivenPortsFile());
  const std::string says = "Impossible de tenir à jour " + GivenPortsFile() + " [";
  const CommandRun list = RunPorts({});
  EXPECT_EQ(list.status, 1);
  EXPECT_NE(list.err.find(says), std::string::npos) << list.err;
  EXPECT_NE(list.out.find("COM1"), std::string::npos) << "the listing is still shown";
  const CommandRun map = RunPorts({"COM2", cable.Device()});
  EXPECT_EQ(map.status, 1);
  EXPECT_NE(map.err.find(says), std::string::npos) << map.err;
  EXPECT_EQ(LinkText(ports.Entry(2)), cable.Device());
}

// The turn between our runs cannot be taken (here its file is a folder, which
// holds for root too): no port is given, and that is said.
TEST_F(PortsCommandTest, ATurnThatCannotBeTakenIsSaid) {
  PtyPort cable(ports, 3);
  std::filesystem::remove(win32::PortMapTurnFile());
  std::filesystem::create_directory(win32::PortMapTurnFile());
  const CommandRun list = RunPorts({});
  EXPECT_EQ(list.status, 1);
  EXPECT_NE(list.err.find("Impossible de tenir à jour " + GivenPortsFile() + " ["), std::string::npos) << list.err;
  EXPECT_NE(list.out.find("COM1"), std::string::npos) << "the listing is still shown";
}

TEST_F(PortsCommandTest, ResetGivesTheDefaultBack) {
  PtyPort cable(ports, 1);
  const CommandRun run = RunPorts({"--reset", "COM1"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("COM1 → /dev/ttyS0 (par défaut) : ", 0), 0u) << run.out;
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(ports.Entry(1))));
  // The window now means /dev/ttyS0, which is not opened here: it may be
  // this machine's console.
  char device[256];
  ASSERT_NE(QueryDosDeviceA("COM1", device, sizeof device), 0u);
  EXPECT_STREQ(device, "/dev/ttyS0");
  // Reset twice is no fault.
  EXPECT_EQ(RunPorts({"--reset", "COM1"}).status, 0);
}

// The listing itself, on a sysfs-shaped tree with no device: an adapter
// plugged into this machine would take COM3 by itself.
TEST_F(PortsCommandTest, ListsEachPortWhereItLeadsAndWhatElseIsInTheMap) {
  SysfsTree no_devices;
  UseDeviceRootsForTests(no_devices.Roots());
  PtyPort cable(ports, 1);
  ports.Map(2, "/dev/null");
  ports.Unmap(3);
  ports.Unmap(4);
  FILE* foreign = std::fopen(ports.Entry(4).c_str(), "w");
  std::fclose(foreign);
  ASSERT_EQ(symlink(cable.Device().c_str(), (ports.Directory() + "/testrs232/ports/FAR").c_str()), 0);

  std::ostringstream out, err;
  CommandRun run;
  run.status = ListPorts(out, err);
  run.out = out.str();
  run.err = err.str();
  UseDeviceRootsForTests({});
  EXPECT_EQ(run.status, 0) << run.err;
  for (const std::string& line : std::vector<std::string>{
           "COM1 → " + cable.Device() + " : pseudo-terminal\n", std::string("COM2 → /dev/null : pas un port série\n"),
           std::string("COM3 → /dev/ttyS2 (par défaut) : "),
           "COM4 : " + ports.Entry(4) + " n'est pas un lien de testrs232-ports ; laissé tel quel",
           "laissé tel quel (pas un lien de testrs232-ports) : FAR\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\nin:\n" << run.out;
  EXPECT_TRUE(std::filesystem::is_regular_file(ports.Entry(4)));
}

// Each refusal: status 1, the window's reason, the map as it was, and the
// window opening what it opened before.
struct Refusal {
  const char* name;
  DeviceOfRow device;  // given to the command
  const char* reason;
};

void PrintTo(const Refusal& row, std::ostream* out) { *out << row.name; }

class RefusalTest : public PortsCommandTest, public ::testing::WithParamInterface<Refusal> {
 protected:
  // The command refused to map COM1: the map's entry is the very one it was.
  void ExpectRefusedAndTheEntryAsItWas(const std::string& device, const char* reason) {
    struct stat before {};
    lstat(ports.Entry(1).c_str(), &before);
    const std::string link_before = LinkText(ports.Entry(1));
    const CommandRun run = RunPorts({"COM1", device});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("COM1 n'est pas changé"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
    struct stat after {};
    ASSERT_EQ(lstat(ports.Entry(1).c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(LinkText(ports.Entry(1)), link_before);
  }
};

TEST_P(RefusalTest, LeavesTheMapAsItWas) {
  PtyPort cable(ports, 1);
  ExpectRefusedAndTheEntryAsItWas(GetParam().device(ports), GetParam().reason);
  EXPECT_TRUE(WindowOpens(1, cable));
}

INSTANTIATE_TEST_SUITE_P(Devices, RefusalTest,
                         ::testing::Values(Refusal{"Missing", At("/dev/testrs232-no-such-device"),
                                                   "aucun périphérique n'existe"},
                                           Refusal{"NotATerminal", PlainFile, "n'est pas un port série"},
                                           Refusal{"DevNull", At("/dev/null"), "n'est pas un port série"},
                                           Refusal{"Directory", At("/tmp"), "n'est pas un port série"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file of the operator's where COM1's link would be: neither a map nor a
// reset touches it.
TEST_F(RefusalTest, AForeignFileInTheMapIsLeftAsItIs) {
  PtyPort other(ports, 3);
  ports.Unmap(1);
  std::fclose(std::fopen(ports.Entry(1).c_str(), "w"));
  ExpectRefusedAndTheEntryAsItWas(other.Device(), "n'est pas un lien de testrs232-ports");
  EXPECT_TRUE(std::filesystem::is_regular_file(ports.Entry(1)));
  const CommandRun reset = RunPorts({"--reset", "COM1"});
  EXPECT_EQ(reset.status, 1);
  EXPECT_NE(reset.err.find("laissé tel quel"), std::string::npos) << reset.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(ports.Entry(1)));
}

// The system's reason in the same French words from the command (in the C
// locale) and from the window (in the process's own, French where this
// machine has it), never in English.
TEST_F(PortsCommandTest, TheSystemsReasonIsTheWindowsWords) {
  const char* const saved = std::getenv("LC_ALL");
  setenv("LC_ALL", "C", 1);
  const CommandRun run = RunPorts({"COM2", "/dev/testrs232-no-such-device"});
  saved != nullptr ? setenv("LC_ALL", saved, 1) : unsetenv("LC_ALL");
  EXPECT_NE(run.err.find(" [Aucun fichier ou dossier de ce nom]"), std::string::npos) << run.err;

  setlocale(LC_ALL, "fr_FR.UTF-8");
  ports.Map(2, "/dev/testrs232-no-such-device");
  as_operator::PickComboItem(form->Conf_com, 1);
  const std::string message = OpenRefused();
  setlocale(LC_ALL, "C");
  EXPECT_NE(message.find(" [Aucun fichier ou dossier de ce nom]"), std::string::npos) << message;
}

TEST_F(PortsCommandTest, AMissingDeviceIsToldWithTheDevicesPresent) {
  const CommandRun run = RunPorts({"COM1", "ttyTESTRS232none"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Impossible d'utiliser /dev/ttyTESTRS232none : aucun périphérique"), std::string::npos)
      << run.err;
  EXPECT_TRUE(run.err.find("Aucun port série n'est présent") != std::string::npos ||
              run.err.find("présent :") != std::string::npos)
      << run.err;
}

// A port the window does not offer is said so when mapping, with what else
// is wrong.
TEST_F(PortsCommandTest, MappingAPortTheWindowDoesNotOfferSaysSo) {
  PtyPort cable(ports, 3);
  const std::string offered =
      "n'est pas dans la fenêtre TestRS232, qui n'offre que COM1 à COM4 : pour l'y choisir, "
      "donnez plutôt l'un d'eux (testrs232-ports COM1 ";
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string said;  // in what it writes, out then err; empty: nothing of the kind
  };
  for (const Case& c : {
           Case{{"COM9", cable.Device()}, 0, "Attention : COM9 " + offered + cable.Device() + ").\n"},
           Case{{"COM9", "/dev/null"}, 1, "Et COM9 " + offered + "/dev/null).\n"},
           Case{{"COM2", cable.Device()}, 0, ""},
       }) {
    const CommandRun run = RunPorts(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    const std::string said = run.out + run.err;
    if (c.said.empty()) {
      EXPECT_EQ(said.find("n'offre que"), std::string::npos) << said;
    } else {
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
    if (c.status != 0) {
      EXPECT_NE(run.err.find("pas un port série"), std::string::npos) << run.err;
    }
  }
}

// A port the window does not offer is still the map's: listed once made.
TEST_F(PortsCommandTest, APortBeyondCom4IsListedOnceMapped) {
  PtyPort cable(ports, 3);
  const CommandRun map = RunPorts({"com65", cable.Device()});
  EXPECT_EQ(map.status, 0) << map.err;
  const CommandRun list = RunPorts({});
  EXPECT_NE(list.out.find("COM65 → " + cable.Device() + " : pseudo-terminal (la fenêtre n'offre que COM1 à COM4)\n"),
            std::string::npos)
      << list.out;
  EXPECT_EQ(RunPorts({"--reset", "COM65"}).status, 0);
  EXPECT_EQ(RunPorts({}).out.find("COM65"), std::string::npos);
}

// Whether the process is waiting for its turn on the map (it sleeps
// between tries): its main thread is in a sleep.
bool WaitsForItsTurn(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  return static_cast<bool>(file >> number) && (number == SYS_clock_nanosleep
#ifdef SYS_nanosleep
                                               || number == SYS_nanosleep
#endif
                                              );
}

// A dozen runs on an empty COM2, each for a device of its own, all started
// while the test holds our runs' turn: they take it one after the other,
// each maps COM2 as it finds it, and the map is one link with nothing left
// beside it.
TEST_F(PortsCommandTest, ADozenRunsAtOnceTakeTurnsAndEndInOneLink) {
  PtyPort cable(ports, 3);
  ports.Unmap(2);
  constexpr int kRuns = 12;
  std::vector<std::string> devices;
  for (int i = 1; i <= kRuns; ++i) {
    devices.push_back(ports.Directory() + "/cable-" + std::to_string(i));
    ASSERT_EQ(symlink(cable.Device().c_str(), devices.back().c_str()), 0);
  }
  std::vector<StartedProgram> runs;
  {
    const win32::PortMapTurn turn;
    ASSERT_TRUE(turn.Held());
    for (const std::string& device : devices) runs.push_back(StartPorts({"COM2", device}));
    for (const StartedProgram& run : runs) {
      for (int tries = 0; !WaitsForItsTurn(run.pid) && tries < 4000; ++tries) usleep(1000);
      EXPECT_TRUE(WaitsForItsTurn(run.pid)) << "run " << run.pid << " never waited for its turn";
    }
  }

  for (const StartedProgram& started : runs) {
    const CommandRun run = Finish(started);
    EXPECT_EQ(run.status, 0) << run.err;
  }
  EXPECT_NE(std::find(devices.begin(), devices.end(), LinkText(ports.Entry(2))), devices.end())
      << LinkText(ports.Entry(2));
  EXPECT_TRUE(win32::OtherPortMapEntries().empty()) << win32::OtherPortMapEntries()[0];
}

// A map folder that cannot be read hides every link: the command and the
// window say which folder and why, and the command refuses. Run as nobody,
// for whom permissions hold.
struct Unreadable {
  const char* name;
  bool owned_by_nobody;  // mode 000, the user's own; else root's, mode 700
  const char* remedy;
};

void PrintTo(const Unreadable& row, std::ostream* out) { *out << row.name; }

class UnreadableMapTest : public PortsCommandTest, public ::testing::WithParamInterface<Unreadable> {};

TEST_P(UnreadableMapTest, SaysWhichFolderAndWhy) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become nobody";
  const Unreadable& row = GetParam();
  PtyPort cable(ports, 3);
  ASSERT_EQ(chmod(cable.Device().c_str(), 0666), 0);
  const std::string folder = win32::PortMapFolder();
  if (row.owned_by_nobody) {
    ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(chmod(folder.c_str(), row.owned_by_nobody ? 0000 : 0700), 0);
  // Root's own folder around it is root's alone; nobody is to reach the map.
  const std::string around = std::filesystem::path(folder).parent_path();
  ASSERT_EQ(chmod(around.c_str(), 0755), 0);
  const std::string says = "le dossier des ports " + folder;
  // Beside the map, in the folder that nobody may enter.
  const std::string copy = ports.Directory() + "/testrs232-ports";
  std::filesystem::copy_file(TESTRS232_PORTS_BINARY, copy, std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(chmod(copy.c_str(), 0755), 0);
  ports_binary = copy;

  std::string failure;
  const int result = RunAsNobody([&] {
    const CommandRun list = RunPorts({});
    const CommandRun map = RunPorts({"COM1", cable.Device()});
    for (const CommandRun* run : {&list, &map}) {
      if (run->status != 1 || !run->out.empty() || run->err.find("impossible de lire " + says) == std::string::npos ||
          run->err.find(row.remedy) == std::string::npos) {
        std::fprintf(stderr, "command: status %d\n%s%s", run->status, run->out.c_str(), run->err.c_str());
        return 1;
      }
    }
    OpenWithSpeed(0);
    const std::string message = messages.Messages().empty() ? "(none)" : messages.Messages().back();
    if (form->State.line.Port_com() != nullptr || message.find(says + " ne peut pas être lu") == std::string::npos ||
        message.find("[Permission refusée]") == std::string::npos || message.find(row.remedy) == std::string::npos ||
        message.find("dialout") != std::string::npos) {
      std::fprintf(stderr, "window: %s\n", message.c_str());
      return 2;
    }
    return 0;
  });
  chmod(folder.c_str(), 0755);
  ports_binary = TESTRS232_PORTS_BINARY;
  std::filesystem::remove(copy);
  EXPECT_EQ(result, 0);
}

INSTANTIATE_TEST_SUITE_P(Folders, UnreadableMapTest,
                         ::testing::Values(Unreadable{"ModeZero", true, "chmod u+rwx "},
                                           Unreadable{"AnotherOwner", false,
                                                      "Il appartient à un autre compte (uid 0)"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Usage {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  const char* says;
};

void PrintTo(const Usage& row, std::ostream* out) { *out << row.name; }

class UsageTest : public PortsCommandTest, public ::testing::WithParamInterface<Usage> {};

TEST_P(UsageTest, ExitStatusAndWords) {
  const Usage& u = GetParam();
  const std::string link_before = LinkText(ports.Entry(1));
  const CommandRun run = RunPorts(u.arguments);
  EXPECT_EQ(run.status, u.status) << run.out << run.err;
  EXPECT_NE((u.status == 0 ? run.out : run.err).find(u.says), std::string::npos) << run.out << run.err;
  EXPECT_EQ(LinkText(ports.Entry(1)), link_before);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageTest,
    ::testing::Values(Usage{"Help", {"--help"}, 0, "Code de sortie : 0 fait, 1 refusé"},
                      Usage{"HelpLicence", {"--help"}, 0, "licence GNU GPL version 3 ou ultérieure (GPL-3.0-or-later)"},
                      Usage{"Version", {"--version"}, 0, "testrs232-ports (TestRS232) "},
                      Usage{"VersionLicence", {"--version"}, 0, "licence GNU GPL version 3 ou ultérieure"},
                      Usage{"VersionWithMore", {"--version", "COM1"}, 2, "--version ne prend rien d'autre"},
                      Usage{"NotAPort", {"LPT1", "/dev/ttyUSB0"}, 2, "« LPT1 » n'est pas un port"},
                      Usage{"PortZero", {"COM0", "/dev/ttyUSB0"}, 2, "« COM0 » n'est pas un port"},
                      Usage{"NoDevice", {"COM1"}, 2, "il faut un port et un périphérique"},
                      Usage{"TooMany", {"COM1", "/dev/ttyUSB0", "x"}, 2, "il faut un port et un périphérique"},
                      Usage{"ResetWithoutPort", {"--reset"}, 2, "--reset prend un port"},
                      Usage{"UnknownOption", {"--force", "COM1"}, 2, "option inconnue : --force"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
