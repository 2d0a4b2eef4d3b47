// Figures of a fresh adapter's first minutes, driven through the real
// window on pseudo-terminal pairs: "OK" while ModemManager probes the port
// (how soon it opens once the probe lets go, how long the window goes
// unserved meanwhile), and the first send after a replug.
#include <fcntl.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "line/line_session.h"
#include "bench_window.h"
#include "port_map/program_name.h"
#include "ui/TestRS.h"
#include "vcl/testing.h"

namespace {
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

bool Report(const char* figure, double value, const char* unit, double high) {
  const bool met = value <= high;
  std::printf("%-58s %9.3f %s   target at most %g %-6s %s\n", figure, value, unit, high, unit, met ? "met" : "NOT MET");
  return met;
}

void Click(TControl* control) { QTest::mouseClick(WidgetOf(control), Qt::LeftButton); }

struct Pty {
  int far = -1, near = -1;
  std::string device;
  Pty() {
    char name[256];
    if (openpty(&far, &near, name, nullptr, nullptr) != 0) std::exit(1);
    device = name;
    fcntl(far, F_SETFL, fcntl(far, F_GETFL) | O_NONBLOCK);
  }
  ~Pty() {
    if (far >= 0) close(far);
    close(near);
  }
};

// A process named ModemManager that holds device with flock, as its probe
// would, for hold_ms; returns once it holds it. It writes the moment it lets
// go (the monotonic clock is the same in both processes) into *let_go_fd.
pid_t ProbeFor(const std::string& device, int hold_ms, int* let_go_fd) {
  int ready[2], let_go[2];
  if (pipe(ready) != 0 || pipe(let_go) != 0) std::exit(1);
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_NAME, "ModemManager");
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
    if (write(ready[1], "x", 1) != 1) _exit(1);
    usleep(static_cast<useconds_t>(hold_ms) * 1000);
    flock(fd, LOCK_UN);
    const long long now = Clock::now().time_since_epoch().count();
    if (write(let_go[1], &now, sizeof now) != sizeof now) _exit(1);
    _exit(0);
  }
  close(let_go[1]);
  char byte;
  if (read(ready[0], &byte, 1) != 1) std::exit(1);
  close(ready[0]);
  close(ready[1]);
  *let_go_fd = let_go[0];
  return pid;
}
}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  if (rounds < 1) rounds = 1;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const fs::path home = fs::temp_directory_path() / ("testrs232-adapter-bench-" + std::to_string(getpid()));
  win32::SetProgramName(kProgramName);
  const fs::path map = home / kProgramName / "ports";
  fs::create_directories(map);
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  const fs::path by_id = home / "usb-Essai_Adaptateur_A1-if00-port0";
  fs::create_symlink(by_id, map / "COM1");

  TTestRS232* form = StartBenchWindow();

  std::vector<double> open_after, longest_gap, replug_send;
  for (int round = 0; round < rounds; ++round) {
    auto adapter = std::make_unique<Pty>();
    fs::remove(by_id);
    fs::create_symlink(adapter->device, by_id);

    // "OK" while the probe holds the port for a second.
    int let_go_fd = -1;
    const pid_t probe = ProbeFor(adapter->device, 1000, &let_go_fd);
    // Counted from the window's first turn in the wait: what "OK" does
    // before it (the ports resolved, the first try) is not waiting.
    Clock::time_point last_turn{};
    double gap = 0;
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
      const auto now = Clock::now();
      if (last_turn != Clock::time_point{}) gap = std::max(gap, Ms(now - last_turn));
      last_turn = now;
    });
    turns.start(5);
    // A settings choice first, as the operator's way to "OK".
    QTest::mouseClick(ItemWidgetOf(form->Conf_vitesse, round % 2), Qt::LeftButton);
    last_turn = Clock::time_point{};
    Click(form->OK_init);
    const auto opened = Clock::now();
    turns.stop();
    int status = 0;
    waitpid(probe, &status, 0);
    long long let_go = 0;
    if (read(let_go_fd, &let_go, sizeof let_go) != sizeof let_go) std::exit(1);
    close(let_go_fd);
    if (form->State.line.Port_com() == nullptr) {
      std::fprintf(stderr, "COM1 did not open after the probe\n");
      return 1;
    }
    open_after.push_back(Ms(opened - Clock::time_point(Clock::duration(let_go))));
    longest_gap.push_back(gap);

    // Replugged: a new far end behind the same name; EMETTEUR reopens it.
    char sink[4096];
    while (read(adapter->far, sink, sizeof sink) > 0) {
    }
    auto back = std::make_unique<Pty>();
    adapter.reset();
    fs::remove(by_id);
    fs::create_symlink(back->device, by_id);
    fcntl(back->far, F_SETFL, fcntl(back->far, F_GETFL) & ~O_NONBLOCK);
    const auto clicked = Clock::now();
    Click(form->Emetteur);
    Clock::time_point last_byte = clicked;
    for (char c = 0; read(back->far, &c, 1) == 1;) {
      if (c == '\r') {
        last_byte = Clock::now();
        break;
      }
    }
    replug_send.push_back(Ms(last_byte - clicked));
    form->State.line.Close();
  }

  std::printf("a fresh adapter, median of %d rounds\n", rounds);
  bool met = true;
  met &= Report("OK: the probe lets go to the port open", Median(open_after), "ms", 300);
  met &= Report("OK: longest the window goes unserved while it waits", Median(longest_gap), "ms", 50);
  met &= Report("send after a replug: click to last byte at the far end", Median(replug_send), "ms", 5);

  Application->SetMessageSink(nullptr);
  fs::remove_all(home);
  return met ? 0 : 2;
}
