// The port map and its records as our runs share them: one resolution at a
// time, whole; the owner's alone; what a run killed half-way left cleared.
// Runs at once are processes of their own, forked with no window.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "port_map/ports_found.h"
#include "port_map/ports_given.h"
#include "port_map/records_words.h"
#include "platform/devices/src/port_map.h"
#include "port_map/program_name.h"
#include "tests/support/child_process.h"
#include "tests/support/devices_present.h"
#include "tests/support/pty_port.h"
#include "tests/support/sysfs_tree.h"

namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

class PortsTurnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win32::SetProgramName(kProgramName);
    for (unsigned n = 1; n <= 4; ++n) ports.Unmap(n);
    for (const char* serial : {"A1", "B2", "C3"}) {
      const std::string name = std::string("ttyUSB") + std::to_string(adapters);
      tree.AddUsbAdapter({name, "ftdi_sio", "0403", "6001", "FTDI", "FT232R USB UART", serial});
      tree.AddByIdLink(std::string("usb-FTDI_FT232R_USB_UART_") + serial + "-if00-port0", name);
      ++adapters;
    }
    UseDeviceRootsForTests(tree.Roots());
  }
  void TearDown() override { UseDeviceRootsForTests({}); }

  std::string Records() const {
    std::ifstream file(GivenPortsFile());
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

  // Each adapter has one port, and each link given has its record.
  void ExpectEachAdapterOnePortWithItsRecord(const std::string& when) {
    const std::string records = Records();
    int linked = 0;
    for (const DevicePresent& device : SerialDevicesPresent()) {
      EXPECT_EQ(device.ports.size(), 1u) << device.info.name << " " << when;
      for (unsigned n : device.ports) {
        ++linked;
        const std::string record = "given\t" + std::to_string(n) + "\t" + win32::DescribePortMapEntry(n).link;
        EXPECT_NE(records.find(record), std::string::npos) << record << " not in\n" << records << when;
      }
    }
    EXPECT_EQ(linked, adapters) << when;
  }

  void StartAgain() {
    for (unsigned n = 1; n <= 4; ++n) ports.Unmap(n);
    fs::remove(GivenPortsFile());
  }

  PortMap ports;
  SysfsTree tree;
  int adapters = 0;
};

// Four runs resolving at the same instant, twenty times over: each adapter
// has one port, and every link given has its record.
TEST_F(PortsTurnTest, RunsAtOnceGiveEachAdapterOnePortAndLoseNoRecord) {
  constexpr int kRuns = 4;
  for (int round = 0; round < 20; ++round) {
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> runs;
    for (int i = 0; i < kRuns; ++i) {
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        close(go[1]);
        char byte;
        if (read(go[0], &byte, 1) != 0) _exit(3);
        ResolvePorts();
        _exit(0);
      }
      runs.push_back(pid);
    }
    close(go[0]);
    close(go[1]);  // all start now
    for (const pid_t pid : runs) {
      int status = 0;
      waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    ExpectEachAdapterOnePortWithItsRecord("in round " + std::to_string(round));
    if (HasFailure()) return;
    StartAgain();
  }
}

// A run killed as it makes each of its links: the records, written first,
// name a link that is not there, which the next resolution drops before
// it gives the ports again; no link is left without its record.
TEST_F(PortsTurnTest, ARunKilledAtAnyStepLeavesNothingTheNextCannotMend) {
  for (int step = 1; step <= adapters; ++step) {
    const int status = RunInChild([&] {
      int reached = 0;
      win32::SetPortMapHookForTests([&](const std::string&) {
        if (++reached == step) raise(SIGKILL);
      });
      ResolvePorts();
      return 0;
    });
    EXPECT_EQ(status, -1) << "not killed at link " << step;
    ResolvePorts();
    ExpectEachAdapterOnePortWithItsRecord("after a kill at link " + std::to_string(step));
    StartAgain();
  }
}

// A map's folder and records found open to others are closed to them; a
// run killed half-way left a link under a temporary name and a records file
// being written: both go, and a foreign file of the same shape stays.
TEST_F(PortsTurnTest, TheMapAndItsRecordsAreTheOwnersAloneAndLeftoversGo) {
  const std::string folder = win32::PortMapFolder();
  const std::string around = fs::path(folder).parent_path();
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  ASSERT_EQ(chmod(around.c_str(), 0755), 0);
  std::ofstream(GivenPortsFile()) << "kept-off\t/dev/serial/by-id/gone\n";
  ASSERT_EQ(chmod(GivenPortsFile().c_str(), 0644), 0);
  const std::string link_left = folder + "/.COM3.0123456789abcdef.new";
  const std::string foreign = folder + "/.COM4.0123456789abcdef.new";
  const std::string records_left = GivenPortsFile() + ".new-0123456789abcdef";
  ASSERT_EQ(symlink("/dev/null", link_left.c_str()), 0);
  std::ofstream(foreign) << "not ours";
  std::ofstream(records_left) << "half";

  ResolvePorts();

  EXPECT_EQ(ModeOf(folder), 0700u);
  EXPECT_EQ(ModeOf(around), 0700u);
  EXPECT_EQ(ModeOf(GivenPortsFile()), 0600u);
  EXPECT_EQ(ModeOf(win32::PortMapTurnFile()), 0600u);
  EXPECT_NE(Records().find("kept-off\t/dev/serial/by-id/gone"), std::string::npos) << Records();
  EXPECT_FALSE(fs::exists(fs::symlink_status(link_left)));
  EXPECT_FALSE(fs::exists(records_left));
  EXPECT_TRUE(fs::exists(foreign));
}

// A folder of ours once open to others: another account's link COM2 and
// its ports.lock, which it holds, are in it. Shown with two real accounts,
// root's and nobody's, as root alone can run them.
TEST_F(PortsTurnTest, WhatAnotherAccountPutInOurFoldersIsNeverFollowedNorWaitedOn) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to put entries there as another account (nobody)";
  const std::string folder = win32::PortMapFolder();
  const std::string home = fs::path(folder).parent_path();
  ASSERT_EQ(chmod(home.c_str(), 0777), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  PtyPort theirs(ports, 4);  // where their COM2 would lead
  ports.Unmap(4);
  const std::string lock = win32::PortMapTurnFile();
  const HoldingChild holder([&] {
    if (!BecomeNobody()) _exit(kCannotDropPrivileges);
    if (symlink(theirs.Device().c_str(), (folder + "/COM2").c_str()) != 0) _exit(1);
    const int fd = open(lock.c_str(), O_RDWR | O_CREAT, 0666);
    if (fd < 0 || fchmod(fd, 0666) != 0 || flock(fd, LOCK_EX) != 0) _exit(1);
  });
  struct stat status {};
  ASSERT_EQ(lstat((folder + "/COM2").c_str(), &status), 0) << "nobody could not write there";
  ASSERT_EQ(status.st_uid, kNobody);

  // Not followed, even before any turn.
  const win32::PortMapEntryInfo before = win32::DescribePortMapEntry(2);
  EXPECT_EQ(before.kind, win32::PortMapEntryInfo::kForeign);
  EXPECT_NE(before.device, theirs.Device());
  EXPECT_EQ(CreateFileA("COM2", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_TRUE(win32::MappedPorts().empty());

  // Not waited on: the turn is taken at once, on a lock file of ours.
  const auto start = std::chrono::steady_clock::now();
  const PortsResolved resolved = ResolvePorts();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(resolved.records_error, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_LT(seconds, 4.0) << "their lock was waited on";
  ASSERT_EQ(lstat(lock.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, geteuid());
  // COM2 is free for ours: given to one of the adapters present.
  EXPECT_NE(win32::DescribePortMapEntry(2).device, theirs.Device());
  ASSERT_EQ(lstat((folder + "/COM2").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, geteuid());

  // Set aside, and said with their owner.
  const std::string set_aside = home + "/set-aside";
  ASSERT_EQ(resolved.set_aside.size(), 2u);
  std::vector<std::string> paths, moved;
  for (const win32::SetAsideEntry& entry : resolved.set_aside) {
    paths.push_back(entry.path);
    moved.push_back(entry.moved_to);
    EXPECT_EQ(entry.owner, "nobody");
  }
  std::sort(paths.begin(), paths.end());
  std::sort(moved.begin(), moved.end());
  EXPECT_EQ(paths, (std::vector<std::string>{lock, folder + "/COM2"}));
  EXPECT_EQ(moved, (std::vector<std::string>{set_aside + "/ports.COM2", set_aside + "/ports.lock"}));
  EXPECT_EQ(ModeOf(set_aside), 0700u);
  EXPECT_EQ(ModeOf(home), 0700u);
  EXPECT_EQ(ModeOf(folder), 0700u);
  const std::string said = SetAsideText(resolved.set_aside);
  EXPECT_NE(said.find(folder +
                      "/COM2 appartient au compte nobody, pas au vôtre : il n'est ni suivi ni attendu, et a "
                      "été mis de côté dans " +
                      set_aside + "/ports.COM2."),
            std::string::npos)
      << said;
  // Once: the next turn finds nothing more of theirs.
  EXPECT_TRUE(ResolvePorts().set_aside.empty());
}

// Records that cannot be read are not taken for none: no port is given, so
// that no link is left without its record, and the caller is told why.
TEST_F(PortsTurnTest, RecordsThatCannotBeReadGiveNoPortAndSaySo) {
  fs::create_directories(GivenPortsFile());
  const PortsResolved resolved = ResolvePorts();
  EXPECT_NE(resolved.records_error, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(resolved.given_now.empty());
  for (unsigned n = 1; n <= 4; ++n) EXPECT_EQ(win32::DescribePortMapEntry(n).kind, win32::PortMapEntryInfo::kDefault);
}

// --reset keeps an adapter without a serial number off by its socket: its
// twin, plugged later and given the by-id name they share, is not kept off.
TEST_F(PortsTurnTest, AnAdapterKeptOffKeepsNoTwinOff) {
  const std::string shared = "usb-1a86_USB_Serial-if00-port0";
  tree.AddUsbAdapter({"ttyUSB7", "ch341", "1a86", "7523", "", "USB Serial", ""});
  tree.AddByIdLink(shared, "ttyUSB7");
  tree.AddByPathLink("pci-0000:00:14.0-usb-0:1:1.0-port0", "ttyUSB7");
  ResolvePorts();
  std::optional<PortGiven> given;
  for (unsigned n = 1; n <= 4 && !given; ++n) {
    if (win32::DescribePortMapEntry(n).device == tree.Roots().dev + "/ttyUSB7") given = GivenPortAt(n);
  }
  ASSERT_TRUE(given.has_value());
  ASSERT_TRUE(win32::UnmapPort(given->port));
  ASSERT_EQ(KeepOff(*given), static_cast<DWORD>(ERROR_SUCCESS));

  tree.AddUsbAdapter({"ttyUSB8", "ch341", "1a86", "7523", "", "USB Serial", ""});
  fs::remove(tree.Roots().dev + "/serial/by-id/" + shared);
  tree.AddByIdLink(shared, "ttyUSB8");
  tree.AddByPathLink("pci-0000:00:14.0-usb-0:2:1.0-port0", "ttyUSB8");
  const PortsResolved resolved = ResolvePorts();
  for (const DevicePresent& device : resolved.present) {
    if (device.info.name == "ttyUSB7") {
      EXPECT_TRUE(device.ports.empty()) << "the one reset took a port again";
    }
    if (device.info.name == "ttyUSB8") {
      EXPECT_EQ(device.ports, std::vector<unsigned>{given->port}) << "its twin";
    }
  }
}

}  // namespace
