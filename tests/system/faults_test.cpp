// The line misbehaving during an exchange: a flood, a hang-up. Nothing is
// lost, nothing spins, the operator is told.
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QTest>
#include <atomic>
#include <fstream>
#include <thread>

#include "tests/system/window_fixture.h"

namespace {
using as_operator::Click;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

using FaultsTest = OpenPortTest;

// Byte i of the flood: never NUL, with a period that no frame length hides.
char FloodByte(size_t i) { return static_cast<char>(1 + i % 251); }

std::string FloodBytes(size_t from, size_t count) {
  std::string bytes;
  for (size_t i = from; i < from + count; ++i) bytes += FloodByte(i);
  return bytes;
}

// 1 MiB pours in while the operator receives: each reception takes the next
// 100 bytes in order, the rest waits in the line, and memory stays put.
TEST_F(FaultsTest, AFloodIsTakenAHundredBytesAtATime) {
  constexpr size_t kFlood = 1 << 20;
  std::atomic<bool> stop{false};
  std::atomic<size_t> sent{0};
  std::thread flood([&] {
    const int far = com1->FarEnd();
    char chunk[4096];
    while (sent < kFlood && !stop) {
      const size_t n = std::min(sizeof chunk, kFlood - sent);
      for (size_t i = 0; i < n; ++i) chunk[i] = FloodByte(sent + i);
      const ssize_t put = write(far, chunk, n);
      if (put > 0) {
        sent += static_cast<size_t>(put);
      } else {
        pollfd entry{far, POLLOUT, 0};
        poll(&entry, 1, 20);
      }
    }
  });
  const long resident_before = ResidentKiB();
  for (size_t frame = 0; frame < 3; ++frame) {
    const auto started = std::chrono::steady_clock::now();
    Click(form->Recepteur);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(Text(form->Nbre_car_lus), "100");
    EXPECT_EQ(Text(form->Chaine_recue), AnsiString(FloodBytes(frame * 100, 100)).ToUtf8()) << "frame " << frame;
  }
  EXPECT_LT(ResidentKiB() - resident_before, 8 * 1024) << "memory grew with the flood";
  EXPECT_LT(sent.load(), kFlood) << "the line took the whole flood: nothing held it back";
  stop = true;
  flood.join();
  EXPECT_TRUE(messages.Messages().empty());
}

// The far end hangs up during a reception: the read ends at once, the
// operator is told, and the window then idles without burning processor.
TEST_F(FaultsTest, AHangUpDuringAReceptionEndsItAndNothingSpinsAfterwards) {
  std::thread far_end([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    com1->HangUp();
  });
  Click(form->Recepteur);
  far_end.join();
  ASSERT_EQ(messages.Messages().size(), 1u);

  const double before = CpuSeconds();
  QTest::qWait(1000);
  EXPECT_LT(CpuSeconds() - before, 0.1) << "the idle window spins after the hang-up";

  // And again: a second reception on the dead line fails at once, too.
  const auto started = std::chrono::steady_clock::now();
  Click(form->Recepteur);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  EXPECT_EQ(messages.Messages().size(), 2u);
}
}  // namespace

namespace {
// The port's link goes with its cable (a USB adapter unplugged): the
// message names the device that was opened, not what the map says now.
struct LostDeviceRow {
  const char* name;
  TButton* TTestRS232::*button;
  const char* says;
};

std::ostream& operator<<(std::ostream& out, const LostDeviceRow& row) { return out << row.name; }

class LostDeviceTest : public OpenPortTest, public ::testing::WithParamInterface<LostDeviceRow> {};

TEST_P(LostDeviceTest, IsNamedAsOpened) {
  ports.Unmap(1);  // COM1 now stands for /dev/ttyS0
  com1->HangUp();
  Click(form.get()->*GetParam().button);
  ASSERT_EQ(messages.Messages().size(), 1u);
  const std::string& message = messages.Messages()[0];
  EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
  EXPECT_NE(message.find("COM1 (" + com1->Device() + ")"), std::string::npos) << message;
  EXPECT_EQ(message.find("/dev/ttyS0"), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(Exchanges, LostDeviceTest,
                         ::testing::Values(LostDeviceRow{"Send", &TTestRS232::Emetteur, "Envoi impossible"},
                                           LostDeviceRow{"Reception", &TTestRS232::Recepteur, "Réception interrompue"}),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace
