// "OK" on a port it cannot use says where to go next: who holds a busy
// port (by name and pid), what to do about ModemManager, and for a port
// that leads nowhere, the serial devices present and the command that maps
// one of them.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "port_map/ports_found.h"
#include "tests/support/child_process.h"
#include "tests/support/devices_present.h"
#include "tests/support/port_holder.h"
#include "tests/support/sysfs_tree.h"
#include "tests/system/window_fixture.h"

namespace {

struct Holding {
  const char* name;
  const char* program;
  HoldBy way;
  bool as_nobody = false;  // the holder then runs as another user than root
};

void PrintTo(const Holding& row, std::ostream* out) { *out << row.name; }

class BusyPortTest : public WindowTest, public ::testing::WithParamInterface<Holding> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    com1 = std::make_unique<PtyPort>(ports, 1);
  }
  void TearDown() override {
    unlink(LockFilePath(com1->Device()).c_str());
    WindowTest::TearDown();
  }
  std::unique_ptr<PtyPort> com1;
};

TEST_P(BusyPortTest, TheMessageNamesTheHolderAndItsPid) {
  const Holding& h = GetParam();
  if (h.way == HoldBy::kLockFile && access("/run/lock", W_OK) != 0) GTEST_SKIP() << "/run/lock is not writable";
  // Another user than root: nobody when the test is root, else the test's
  // own account, which is not root's either.
  const bool roots = geteuid() == 0 && !h.as_nobody;
  HoldingChild holder([&] {
    HoldAs(h.program, h.way, *com1);
    const bool drops = h.as_nobody && geteuid() == 0;
    if (drops && h.way == HoldBy::kLockFile && chown(LockFilePath(com1->Device()).c_str(), kNobody, kNobody) != 0)
      _exit(1);
    if (drops && !BecomeNobody()) _exit(1);
  });
  const std::string message = OpenRefused();
  // A lock file is named, with whose it is.
  const std::string lock_file = "fichier de verrou " + LockFilePath(com1->Device()) + " appartient à " +
                                (h.as_nobody && geteuid() == 0 ? "nobody" : getpwuid(geteuid())->pw_name);
  EXPECT_EQ(message.find(lock_file) != std::string::npos, h.way == HoldBy::kLockFile) << message;
  EXPECT_NE(message.find("déjà utilisé"), std::string::npos) << message;
  const std::string named = std::string(h.program) + " (pid " + std::to_string(holder.Pid()) + ")";
  EXPECT_NE(message.find("tenu par " + named + "."), std::string::npos) << message;
  const bool remedy = message.find("ID_MM_DEVICE_IGNORE") != std::string::npos &&
                      message.find("systemctl stop ModemManager") != std::string::npos;
  EXPECT_EQ(remedy, std::string(h.program) == "ModemManager" && roots) << message;
}

INSTANTIATE_TEST_SUITE_P(Holders, BusyPortTest,
                         ::testing::Values(Holding{"Flock", "porteur-essai", HoldBy::kFlock},
                                           Holding{"LockFile", "porteur-essai", HoldBy::kLockFile},
                                           Holding{"LockFileOfAnotherUser", "porteur-essai", HoldBy::kLockFile, true},
                                           Holding{"Exclusive", "porteur-essai", HoldBy::kExclusive},
                                           Holding{"ModemManager", "ModemManager", HoldBy::kExclusive},
                                           // Any user may name a process so: it is not the service.
                                           Holding{"ModemManagerOfAnotherUser", "ModemManager", HoldBy::kExclusive,
                                                   true}),
                         [](const auto& info) { return std::string(info.param.name); });

// 400 programs with the port open: the message names a few and counts the
// rest, and stays a few lines long.
TEST_F(WindowTest, ManyHoldersAreCountedPastAFew) {
  PtyPort port(ports, 1);
  std::vector<std::unique_ptr<HoldingChild>> holders;
  holders.push_back(std::make_unique<HoldingChild>([&] { HoldAs("porteur-essai", HoldBy::kFlock, port); }));
  for (int i = 1; i < 399; ++i)
    holders.push_back(std::make_unique<HoldingChild>([&] { HoldAs("porteur-essai", HoldBy::kOpen, port); }));
  // The service is named all the same, in the fifth place if it comes
  // later, for its remedy; run by another account than root's, it is no
  // service.
  holders.push_back(std::make_unique<HoldingChild>([&] { HoldAs("ModemManager", HoldBy::kOpen, port); }));
  const bool service = geteuid() == 0;
  OpenWithSpeed(0);
  ASSERT_EQ(messages.Messages().size(), 1u);
  const std::string& message = messages.Messages()[0];
  // Named by pid, which need not grow with each child: the pid counter may
  // wrap meanwhile on a busy machine.
  std::vector<std::pair<pid_t, std::string>> by_pid;
  for (size_t i = 0; i < holders.size(); ++i)
    by_pid.emplace_back(holders[i]->Pid(), i + 1 < holders.size() ? "porteur-essai" : "ModemManager");
  std::sort(by_pid.begin(), by_pid.end());
  auto named = [](const std::pair<pid_t, std::string>& holder) {
    return holder.second + " (pid " + std::to_string(holder.first) + ")";
  };
  const auto modem_manager =
      std::find_if(by_pid.begin(), by_pid.end(), [](const auto& holder) { return holder.second == "ModemManager"; });
  EXPECT_NE(message.find("Il est tenu par " + named(by_pid[0]) + ", "), std::string::npos) << message;
  const std::string fifth = service && modem_manager >= by_pid.begin() + 5 ? named(*modem_manager) : named(by_pid[4]);
  EXPECT_NE(message.find(fifth + " et 395 autres programmes."), std::string::npos) << message;
  EXPECT_EQ(message.find("systemctl stop ModemManager") != std::string::npos, service) << message;
  EXPECT_LT(message.size(), 600u) << message;
  // Each child keeps the release of those before it: the last goes first.
  while (!holders.empty()) holders.pop_back();
}

// Another user's program holding the port shows nowhere that we may read:
// the test runs itself again as "nobody" against a pseudo-terminal that
// root holds with TIOCEXCL and that anyone may open.
struct DropPrivileges {
  DropPrivileges() {
    if (std::getenv("TESTRS232_HELD_DEVICE") == nullptr) return;
    if (!BecomeNobody()) _exit(kCannotDropPrivileges);
  }
} drop_privileges;

class BusyPortOfAnotherUserTest : public WindowTest {};

TEST_F(BusyPortOfAnotherUserTest, SaysThatNobodyCanBeSeen) {
  if (const char* device = std::getenv("TESTRS232_HELD_DEVICE")) {
    ports.Map(1, device);
    OpenWithSpeed(0);
    EXPECT_EQ(form->State.line.Port_com(), nullptr);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_NE(messages.Messages()[0].find("déjà utilisé"), std::string::npos) << messages.Messages()[0];
    EXPECT_NE(messages.Messages()[0].find("Aucun programme visible ne le tient"), std::string::npos)
        << messages.Messages()[0];
    return;
  }
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hold a port as another user than nobody";
  PtyPort port(ports, 1);
  ASSERT_EQ(chmod(port.Device().c_str(), 0666), 0);
  HoldingChild holder([&] { HoldAs("porteur-essai", HoldBy::kExclusive, port); });
  const std::string command = "TESTRS232_HELD_DEVICE=" + port.Device() + " /proc/" + std::to_string(getpid()) +
                              "/exe --gtest_filter=BusyPortOfAnotherUserTest.*";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "as nobody: status " << status;
}

// The window does not run in the virtual machine, so the devices present
// come from a sysfs-shaped tree of the test's own here; the guest shows
// the kernel's own view of the same adapters to the serial layer.
class DevicesPresentTest : public WindowOnDevicesTest {};

TEST_F(DevicesPresentTest, AMissingPortListsThemAndGivesTheCommandThatMapsOne) {
  tree.AddUart("ttyS0", "0", "1843200", false);
  tree.AddUart("ttyS1", "4", "1843200", false);
  tree.AddUsbAdapter({"ttyUSB0", "ftdi_sio", "0403", "6001", "FTDI", "FT232R USB UART", "A12345"});
  tree.AddByIdLink("usb-FTDI_FT232R_USB_UART_A12345-if00-port0", "ttyUSB0");
  const std::string dev = tree.Roots().dev;
  ports.Map(2, dev + "/ttyS1");

  const std::string message = OpenRefused();
  EXPECT_NE(message.find("aucun périphérique"), std::string::npos) << message;
  EXPECT_NE(message.find("Ports série présents :"), std::string::npos) << message;
  EXPECT_NE(message.find(dev + "/ttyS1 : port série (pilote serial, pnp) ; déjà COM2"), std::string::npos) << message;
  const std::string by_id = dev + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A12345-if00-port0";
  EXPECT_NE(message.find(dev + "/ttyUSB0 : FT232R USB UART (FTDI, 0403:6001, n° de série A12345), alias " + by_id),
            std::string::npos)
      << message;
  EXPECT_EQ(message.find("ttyS0"), std::string::npos) << "a ttyS with no UART is not present: " << message;
  // The example is the device that no port leads to yet, by its lasting name.
  EXPECT_NE(message.find("mène à l'un d'eux, par exemple : testrs232-ports COM1 " + by_id), std::string::npos)
      << message;
}

TEST_F(DevicesPresentTest, NotASerialPortListsThemToo) {
  tree.AddUsbAdapter({"ttyACM0", "cdc_acm", "2341", "0043", "Arduino (www.arduino.cc)", "Uno", ""});
  ports.Map(1, "/dev/null");
  const std::string message = OpenRefused();
  EXPECT_NE(message.find("pas un port série"), std::string::npos) << message;
  EXPECT_NE(message.find("Port série présent :"), std::string::npos) << message;
  EXPECT_NE(message.find("ttyACM0 : Uno (Arduino (www.arduino.cc), 2341:0043)"), std::string::npos) << message;
  EXPECT_NE(message.find("Pour que COM1 y mène : testrs232-ports COM1 " + tree.Roots().dev + "/ttyACM0"),
            std::string::npos)
      << message;
}

// 3,000 devices once made a box 32,767 px high: a few are listed, the
// rest counted, and the command that lists them all is named.
TEST_F(DevicesPresentTest, ManyDevicesAreCountedPastAFew) {
  for (int i = 0; i < 3000; ++i)
    tree.AddUsbAdapter({"ttyUSB" + std::to_string(i), "ftdi_sio", "0403", "6001", "FTDI", "FT232R USB UART", ""});
  ports.Map(1, "/dev/null");
  const std::string message = OpenRefused();
  EXPECT_NE(message.find("/ttyUSB7 : FT232R USB UART"), std::string::npos) << message;
  EXPECT_EQ(message.find("/ttyUSB8 :"), std::string::npos) << message;
  EXPECT_NE(message.find("    … et 2992 autres (testrs232-ports les liste tous)\n"), std::string::npos) << message;
  EXPECT_LT(message.size(), 1500u) << message;
}

TEST_F(DevicesPresentTest, NoneSaysSoAndAsksForTheAdapter) {
  tree.AddUart("ttyS0", "0", "0", false);
  tree.AddVirtual("tty1");
  const std::string message = OpenRefused();
  EXPECT_NE(message.find("Aucun port série n'est présent"), std::string::npos) << message;
  EXPECT_NE(message.find("branchez l'adaptateur USB"), std::string::npos) << message;
  EXPECT_EQ(message.find("testrs232-ports COM"), std::string::npos) << message;
}

// No serial device in the list, and yet a port of the map may lead to one
// (a pseudo-terminal mapped by hand): "none present" is said only when no
// port leads anywhere.
TEST_F(DevicesPresentTest, NoneIsSaidOnlyWhenNoPortOfTheMapLeadsToADevice) {
  struct Case {
    std::vector<unsigned> cables;  // the ports that lead to a pseudo-terminal
    const char* said;
  };
  const std::string none = "/dev/testrs232-no-such-device";
  for (const Case& c : {
           Case{{}, "Aucun port série n'est présent sur cette machine : branchez l'adaptateur USB ou le câble série."},
           Case{{2},
                "Aucun autre port série n'est présent sur cette machine ; COM2 mène à un périphérique : "
                "choisissez-le."},
           Case{{2, 3, 4},
                "Aucun autre port série n'est présent sur cette machine ; COM2, COM3 et COM4 mènent "
                "chacun à un périphérique : choisissez l'un d'eux."},
           Case{{9},
                "Aucun autre port série n'est présent sur cette machine ; COM9 mène à un périphérique, mais la "
                "fenêtre n'offre que COM1 à COM4. Pour que COM1 y mène : testrs232-ports COM1 /dev/pts/"},
       }) {
    for (unsigned n : {1, 2, 3, 4}) ports.Map(n, none);
    std::vector<std::unique_ptr<PtyPort>> cables;
    for (unsigned n : c.cables) cables.push_back(std::make_unique<PtyPort>(ports, n));
    const size_t before = messages.Messages().size();
    OpenWithSpeed(0);
    ASSERT_EQ(messages.Messages().size(), before + 1) << "COM1 opened, or said nothing";
    const std::string message = messages.Messages().back();
    EXPECT_NE(message.find(c.said), std::string::npos) << message;
    if (!c.cables.empty()) {
      EXPECT_EQ(message.find("Aucun port série"), std::string::npos) << message;
    }
    ports.Unmap(9);
  }
}

}  // namespace
