// "OK" on a port that ModemManager alone holds (it probes a fresh adapter
// for a modem) waits for it to let go, up to 20 s, under a busy cursor and
// with the window still served; a port it keeps is busy, as before. The
// holder is a process of that name, as the holder search sees it.
#include <QCursor>
#include <QGuiApplication>
#include <QTimer>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "line/modem_manager_wait.h"
#include "port_map/port_words.h"
#include "tests/support/child_process.h"
#include "tests/support/port_holder.h"
#include "tests/system/window_fixture.h"

namespace {

struct Probe {
  const char* name;
  unsigned lets_go_after_s;  // 0: never
  bool opens;
};

void PrintTo(const Probe& row, std::ostream* out) { *out << row.name; }

class ModemManagerWaitTest : public WindowTest, public ::testing::WithParamInterface<Probe> {};

TEST_P(ModemManagerWaitTest, OkWaitsUnderABusyCursorThenOpensOrSaysBusy) {
  const Probe& row = GetParam();
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root: only root's ModemManager is waited for (OkDoesNotWaitForIt shows it)";
  PtyPort com1(ports, 1);
  // A flock goes with the process: ending is letting go.
  HoldingChild holder([&] {
    HoldAs("ModemManager", HoldBy::kFlock, com1);
    alarm(row.lets_go_after_s);
  });

  // What the window does while "OK" waits: its timers run (it paints), and
  // the cursor says it is busy.
  int busy_ticks = 0, ticks = 0;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    ++ticks;
    const QCursor* cursor = QGuiApplication::overrideCursor();
    if (cursor != nullptr && cursor->shape() == Qt::WaitCursor && Screen->Cursor() == crHourGlass) ++busy_ticks;
  });
  watcher.start(100);
  OpenWithSpeed(0);
  watcher.stop();

  EXPECT_GT(ticks, 3) << "the window was not served while it waited";
  EXPECT_EQ(busy_ticks, ticks) << "the cursor was not busy all the wait";
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor stayed busy";
  EXPECT_EQ(Screen->Cursor(), crDefault);
  ExpectInitialised(row.opens);
  if (row.opens) {
    EXPECT_NE(form->State.line.Port_com(), nullptr);
    EXPECT_EQ(messages.Messages(), std::vector<std::string>{});
  } else {
    EXPECT_EQ(form->State.line.Port_com(), nullptr);
    ASSERT_EQ(messages.Messages().size(), 1u);
    const std::string& message = messages.Messages()[0];
    EXPECT_NE(message.find("déjà utilisé"), std::string::npos) << message;
    EXPECT_NE(message.find("tenu par ModemManager (pid " + std::to_string(holder.Pid()) + ")"), std::string::npos)
        << message;
    EXPECT_NE(message.find("ID_MM_DEVICE_IGNORE"), std::string::npos) << message;
  }
}

INSTANTIATE_TEST_SUITE_P(Holders, ModemManagerWaitTest,
                         ::testing::Values(Probe{"LetsGoAfterTwoSeconds", 2, true}, Probe{"KeepsIt", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program holding the port is not waited for, nor a process of
// another user that calls itself ModemManager: it is not the service (run
// as nobody when the test is root, else as the test's own account). Each
// lets go after 2 s, which a wait would see.
struct OtherHolder {
  const char* name;
  const char* program;
  bool as_nobody;
};

void PrintTo(const OtherHolder& row, std::ostream* out) { *out << row.name; }

class OtherHolderTest : public WindowTest, public ::testing::WithParamInterface<OtherHolder> {};

TEST_P(OtherHolderTest, OkDoesNotWaitForIt) {
  const OtherHolder& row = GetParam();
  PtyPort com1(ports, 1);
  HoldingChild holder([&] {
    HoldAs(row.program, HoldBy::kFlock, com1);
    if (row.as_nobody && geteuid() == 0 && !BecomeNobody()) _exit(1);
    alarm(2);
  });
  int ticks = 0;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] { ++ticks; });
  watcher.start(10);
  OpenWithSpeed(0);
  EXPECT_EQ(ticks, 0) << "OK dispatched events: it waited";
  EXPECT_EQ(form->State.line.Port_com(), nullptr);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find(std::string("tenu par ") + row.program), std::string::npos)
      << messages.Messages()[0];
}

INSTANTIATE_TEST_SUITE_P(Holders, OtherHolderTest,
                         ::testing::Values(OtherHolder{"Picocom", "picocom", false},
                                           OtherHolder{"ModemManagerOfAnotherUser", "ModemManager", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window's configuration made nobody's own, as an ordinary account has
// its own.
void GiveTheConfigurationToNobody(const PortMap& ports) {
  const std::filesystem::path home = std::filesystem::path(win32::PortMapFolder()).parent_path();
  ASSERT_EQ(chown(ports.Directory().c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(lchown(home.c_str(), kNobody, kNobody), 0);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
    ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
}

// As an ordinary account: the service is root's and takes the port with
// TIOCEXCL alone, so no holder shows (its descriptors are root's to see).
// The service running is enough to wait, and the open comes once it lets
// go; while it holds the port, the busy message gives its remedy.
TEST_F(WindowTest, AsAnOrdinaryAccountOkWaitsForTheServiceItCannotSee) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the service's stand-in as root and the window as nobody";
  PtyPort com1(ports, 1);
  ASSERT_EQ(chmod(com1.Device().c_str(), 0666), 0);
  ASSERT_NO_FATAL_FAILURE(GiveTheConfigurationToNobody(ports));
  // A device's TIOCEXCL goes with its last close; a pseudo-terminal's stays
  // while its far end is open, so the stand-in clears it as it lets go.
  HoldingChild holder([&] {
    HoldAs("ModemManager", HoldBy::kExclusive, com1);
    signal(SIGALRM, [](int) {
      for (int fd = 3; fd < 64; ++fd) ioctl(fd, TIOCNXCL);
      _exit(0);
    });
    alarm(2);
  });
  EXPECT_NE(HoldersText({}).find("ID_MM_DEVICE_IGNORE"), std::string::npos) << HoldersText({});

  const int result = RunAsNobody([&] {
    if (!win32::FindPortHolders(com1.Device()).empty()) return 1;  // not what an ordinary account sees
    const auto start = std::chrono::steady_clock::now();
    OpenWithSpeed(0);
    const auto waited = std::chrono::steady_clock::now() - start;
    if (form->State.line.Port_com() == nullptr) {
      std::fprintf(stderr, "%s\n", messages.Messages().empty() ? "(none)" : messages.Messages()[0].c_str());
      return 2;
    }
    if (!messages.Messages().empty()) return 3;
    return waited >= std::chrono::milliseconds(1500) ? 0 : 4;
  });
  EXPECT_EQ(result, 0);
}

// As an ordinary account, with the service running and the port held by
// another account's program with TIOCEXCL: neither shows, and the two
// cannot be told apart. The service probes a port only as it appears, so a
// port there for longer than a probe takes is not waited for, and one that
// came a moment ago only for what is left of a probe; the message says what
// cannot be told.
struct UnseenHolder {
  const char* name;
  int port_age_s;  // since the port appeared
  bool waits;
};

void PrintTo(const UnseenHolder& row, std::ostream* out) { *out << row.name; }

class UnseenHolderTest : public WindowTest, public ::testing::WithParamInterface<UnseenHolder> {};

TEST_P(UnseenHolderTest, AsAnOrdinaryAccountOkWaitsOnlyForWhatIsLeftOfAProbe) {
  const UnseenHolder& row = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hold the port as another account and run the window as nobody";
  PtyPort com1(ports, 1);
  ASSERT_EQ(chmod(com1.Device().c_str(), 0666), 0);
  ASSERT_NO_FATAL_FAILURE(GiveTheConfigurationToNobody(ports));
  HoldingChild service([] { prctl(PR_SET_NAME, "ModemManager", 0, 0, 0); });
  HoldingChild holder([&] { HoldAs("porteur-essai", HoldBy::kExclusive, com1); });
  timespec appeared{};
  clock_gettime(CLOCK_REALTIME, &appeared);
  appeared.tv_sec -= row.port_age_s;
  const timespec times[2] = {appeared, appeared};
  ASSERT_EQ(utimensat(AT_FDCWD, com1.Device().c_str(), times, 0), 0);

  const int result = RunAsNobody([&] {
    int ticks = 0;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] { ++ticks; });
    watcher.start(10);
    const auto start = std::chrono::steady_clock::now();
    OpenWithSpeed(0);
    const auto waited = std::chrono::steady_clock::now() - start;
    const std::string message = messages.Messages().empty() ? "(none)" : messages.Messages()[0];
    std::fprintf(stderr, "%s\n", message.c_str());
    if (form->State.line.Port_com() != nullptr || messages.Messages().size() != 1) return 1;
    if (message.find("soit le programme d'un autre compte, soit ModemManager") == std::string::npos) return 2;
    if (message.find("on ne peut pas savoir lequel") == std::string::npos) return 3;
    if (message.find("ID_MM_DEVICE_IGNORE") == std::string::npos) return 4;
    if (!row.waits) return ticks == 0 ? 0 : 5;
    // What was left of the probe, not the whole of it.
    if (ticks == 0 || waited < std::chrono::milliseconds(1000)) return 6;
    return waited < std::chrono::milliseconds(kModemManagerWaitMs / 2) ? 0 : 7;
  });
  EXPECT_EQ(result, 0);
}

INSTANTIATE_TEST_SUITE_P(Ages, UnseenHolderTest,
                         ::testing::Values(UnseenHolder{"ThereLongBefore", 60, false},
                                           UnseenHolder{"CameAMomentAgo", 18, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
