// The port map changed while we change it: something comes at COMn between
// our check of the entry and our change of it, or the run ends there. The
// hook of the map's writers acts at that very point, so that each race is
// run the same way every time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/port_map_changes.h"
#include "tests/support/child_process.h"
#include "tests/support/pty_port.h"
#include "devices/devices.h"
#include "win32/win32.h"

namespace {

enum class Start { kAbsent, kOurLink };
enum class Change { kMap, kReset };
enum class Comes {
  kForeignFile,  // a file of someone else's, moved in place (mv)
  kOtherLink,    // a link made by another run
  kEnd,          // nothing: the run is killed there
};

struct Race {
  const char* name;
  Start start;
  Change change;
  Comes comes;
  BOOL result;
  DWORD error;                        // when the result is FALSE
  bool rename_flags_refused = false;  // renameat2's flags refused, as on FUSE or NFS
};

void PrintTo(const Race& row, std::ostream* out) { *out << row.name; }

constexpr char kOld[] = "/dev/testrs232-old";
constexpr char kNew[] = "/dev/testrs232-new";
constexpr char kOther[] = "/dev/testrs232-other";

std::string Folder() { return win32::PortMapFolder(); }

std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Folder())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string LinkOrContent(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_symlink(path, error)) return "link " + std::filesystem::read_symlink(path).string();
  std::ifstream file(path);
  std::string content;
  std::getline(file, content);
  return file ? "file " + content : "(none)";
}

class PortMapRace : public ::testing::TestWithParam<Race> {
 protected:
  void SetUp() override {
    for (unsigned n = 1; n <= 4; ++n) ports.Unmap(n);
    win32::SetRenameFlagsRefusedForTests(GetParam().rename_flags_refused);
    if (GetParam().start == Start::kOurLink) {
      ASSERT_EQ(symlink(kOld, Entry().c_str()), 0);
    }
  }
  void TearDown() override {
    win32::SetPortMapHookForTests({});
    win32::SetRenameFlagsRefusedForTests(false);
  }
  std::string Entry() const { return ports.Entry(1); }

  // What comes at the entry, in the hook.
  void Arrive(Comes comes) {
    const std::string entry = Entry();
    if (comes == Comes::kForeignFile) {
      const std::string aside = ports.Directory() + "/foreign";
      std::ofstream(aside) << "foreign\n";
      std::rename(aside.c_str(), entry.c_str());
    } else if (comes == Comes::kOtherLink) {
      unlink(entry.c_str());
      EXPECT_EQ(symlink(kOther, entry.c_str()), 0) << entry;
    } else {
      raise(SIGKILL);
    }
  }

  BOOL Run(const Race& race) { return race.change == Change::kMap ? win32::MapPort(1, kNew) : win32::UnmapPort(1); }

  PortMap ports;
};

TEST_P(PortMapRace, NothingThatCameIsOverwrittenOrLeftBehind) {
  const Race& race = GetParam();
  if (race.comes == Comes::kEnd) {
    const int status = RunInChild([&] {
      win32::SetPortMapHookForTests([&](const std::string&) { Arrive(race.comes); });
      Run(race);
      return 0;
    });
    EXPECT_EQ(status, -1) << "the run was not ended at its change";
    // As it was before the run; at most a link of ours under a temporary
    // name is left, which the listing does not show.
    EXPECT_EQ(LinkOrContent(Entry()), race.start == Start::kOurLink ? "link " + std::string(kOld) : "(none)");
    EXPECT_TRUE(win32::OtherPortMapEntries().empty()) << win32::OtherPortMapEntries()[0];
    for (const std::string& name : Names()) {
      if (name == "COM1") continue;
      EXPECT_TRUE(win32::IsTemporaryName(name)) << name;
      EXPECT_TRUE(std::filesystem::is_symlink(Folder() + "/" + name)) << name;
    }
    return;
  }
  win32::SetPortMapHookForTests([&](const std::string&) { Arrive(race.comes); });
  const BOOL result = Run(race);
  const DWORD error = GetLastError();
  win32::SetPortMapHookForTests({});
  EXPECT_EQ(result, race.result);
  if (!race.result) {
    EXPECT_EQ(error, race.error);
  }
  EXPECT_EQ(LinkOrContent(Entry()), race.comes == Comes::kForeignFile ? "file foreign" : "link " + std::string(kOther));
  EXPECT_EQ(Names(), std::vector<std::string>{"COM1"}) << "a temporary name is left behind";
}

const Race kRaces[] = {
    Race{"MapAbsentForeignFileComes", Start::kAbsent, Change::kMap, Comes::kForeignFile, FALSE, ERROR_FILE_EXISTS},
    Race{"MapAbsentOtherRunMaps", Start::kAbsent, Change::kMap, Comes::kOtherLink, FALSE, ERROR_ALREADY_EXISTS},
    Race{"ReplaceForeignFileComes", Start::kOurLink, Change::kMap, Comes::kForeignFile, FALSE, ERROR_FILE_EXISTS},
    Race{"ResetForeignFileComes", Start::kOurLink, Change::kReset, Comes::kForeignFile, FALSE, ERROR_FILE_EXISTS},
    Race{"MapAbsentKilled", Start::kAbsent, Change::kMap, Comes::kEnd, FALSE, 0},
    Race{"ReplaceKilled", Start::kOurLink, Change::kMap, Comes::kEnd, FALSE, 0},
    Race{"ResetKilled", Start::kOurLink, Change::kReset, Comes::kEnd, FALSE, 0}};

// The same races where renameat2's flags are refused: the same guarantees.
std::vector<Race> WithoutRenameFlags() {
  std::vector<Race> races(std::begin(kRaces), std::end(kRaces));
  for (Race& race : races) race.rename_flags_refused = true;
  return races;
}

INSTANTIATE_TEST_SUITE_P(Races, PortMapRace, ::testing::ValuesIn(kRaces),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(WithoutRenameFlags, PortMapRace, ::testing::ValuesIn(WithoutRenameFlags()),
                         [](const auto& info) { return std::string(info.param.name); });

// Where renameat2's flags are refused, a link is made, replaced and
// removed as anywhere, and nothing is left beside it.
TEST(PortMapWithoutRenameFlags, MapReplaceAndResetWork) {
  PortMap ports;
  ports.Unmap(1);
  win32::SetRenameFlagsRefusedForTests(true);
  EXPECT_TRUE(win32::MapPort(1, kOld));
  EXPECT_TRUE(win32::MapPort(1, kNew));
  EXPECT_EQ(LinkOrContent(ports.Entry(1)), "link " + std::string(kNew));
  EXPECT_TRUE(win32::UnmapPort(1));
  win32::SetRenameFlagsRefusedForTests(false);
  EXPECT_EQ(LinkOrContent(ports.Entry(1)), "(none)");
  EXPECT_EQ(Names(), std::vector<std::string>{});
}

// A link that came meanwhile is ours to replace, as the one checked was.
TEST(PortMapReplace, ALinkThatCameIsReplacedByOurs) {
  PortMap ports;
  ports.Map(1, kOld);
  win32::SetPortMapHookForTests([&](const std::string& entry) {
    unlink(entry.c_str());
    EXPECT_EQ(symlink(kOther, entry.c_str()), 0) << entry;
  });
  EXPECT_TRUE(win32::MapPort(1, kNew));
  win32::SetPortMapHookForTests({});
  EXPECT_EQ(LinkOrContent(ports.Entry(1)), "link " + std::string(kNew));
}

// A change decided on what the caller saw is not made once it changed.
TEST(PortMapSeen, AnEntryChangedSinceItWasSeenIsLeftAsItIs) {
  PortMap ports;
  ports.Unmap(1);
  const win32::PortMapEntryInfo absent = win32::DescribePortMapEntry(1);
  ASSERT_EQ(symlink(kOther, ports.Entry(1).c_str()), 0);
  EXPECT_FALSE(win32::MapPort(1, kNew, &absent));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(win32::UnmapPort(1, &absent));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(LinkOrContent(ports.Entry(1)), "link " + std::string(kOther));
  const win32::PortMapEntryInfo linked = win32::DescribePortMapEntry(1);
  EXPECT_TRUE(win32::MapPort(1, kNew, &linked));
  EXPECT_EQ(LinkOrContent(ports.Entry(1)), "link " + std::string(kNew));
}

// A foreign file that has the shape of our temporary names is someone's:
// listed, and not touched by a change of the map.
TEST(PortMapTemporaryNames, AForeignFileOfThatShapeIsListedAndKept) {
  PortMap ports;
  const std::string name = ".COM1.0123456789abcdef.new";
  std::ofstream(win32::PortMapFolder() + "/" + name) << "foreign\n";
  EXPECT_TRUE(win32::IsTemporaryName(name));
  EXPECT_TRUE(win32::MapPort(1, kNew));
  EXPECT_TRUE(win32::UnmapPort(1));
  EXPECT_EQ(LinkOrContent(win32::PortMapFolder() + "/" + name), "file foreign");
  EXPECT_EQ(win32::OtherPortMapEntries(), std::vector<std::string>{name});
}

}  // namespace
