// Figures of the frame exchange, driven through the real window and its
// handlers on a pseudo-terminal pair mapped as COM1.
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench_window.h"
#include "exchange/line_errors.h"
#include "port_map/program_name.h"
#include "ui/TestRS.h"
#include "vcl/testing.h"
#include "devices/devices.h"
#include "win32/win32.h"

namespace {
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// User and system time of the whole process, its threads included, so only the difference between
// two calls is a figure.
double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3 +
         usage.ru_stime.tv_usec / 1e3;
}

// Sorts its own copy. With an even count it takes the upper middle: of four values, the third
// smallest. It needs at least one value, which is why main never runs fewer than one round.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Both bounds are inclusive: for 5000 to 5010, 5003 is met and 4999 is not. A low of 0 only
// shortens the printed target to "at most".
bool Report(const char* figure, double value, const char* unit, double low, double high) {
  const bool met = value >= low && value <= high;
  char target[64];
  if (low > 0) std::snprintf(target, sizeof target, "%g to %g %s", low, high, unit);
  else std::snprintf(target, sizeof target, "at most %g %s", high, unit);
  std::printf("%-58s %9.3f %s   target %-18s %s\n", figure, value, unit, target, met ? "met" : "NOT MET");
  return met;
}

void Click(TControl* control) { QTest::mouseClick(WidgetOf(control), Qt::LeftButton); }

// Drains the far end so that nothing is left over between figures.
void Drain(int far) {
  char sink[4096];
  // Ends when read returns -1 on an empty line, so far must be non-blocking here; a blocking one
  // would wait for a byte that never comes.
  while (read(far, sink, sizeof sink) > 0) {
  }
}
}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  // atoi gives 0 for text that is no number; this also keeps the figures from being empty.
  if (rounds < 1) rounds = 1;
  // The final 0 keeps a platform already chosen in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);

  BenchPort port;
  if (!MapBenchPort(port)) return 1;
  const int far = port.far;
  const std::filesystem::path& home = port.home;

  TTestRS232* form = StartBenchWindow();

  // Choose COM1 as the operator would start: a speed, then OK.
  QTest::mouseClick(ItemWidgetOf(form->Conf_vitesse, 0), Qt::LeftButton);
  Click(form->OK_init);
  if (form->State.line.Port_com() == nullptr) {
    std::fprintf(stderr, "COM1 did not open\n");
    return 1;
  }
  const int flags = fcntl(far, F_GETFL);
  fcntl(far, F_SETFL, flags | O_NONBLOCK);

  std::vector<double> after_100th, silent_end, silent_cpu, send_latency;

  for (int round = 0; round < rounds; ++round) {
    // The 100th byte arrives while the read waits.
    Drain(far);
    std::atomic<long long> arrived{0};
    std::thread writer([&] {
      // Leaves the click time to reach its read, so that the bytes come in while it waits.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const std::string frame(100, 'x');
      // Taken before the write, so the figure includes the write itself. After a short write,
      // arrived stays 0 and the round's figure becomes the time since the clock's epoch, far
      // beyond the target.
      const auto before = Clock::now();
      if (write(far, frame.data(), frame.size()) == static_cast<ssize_t>(frame.size()))
        arrived = std::chrono::duration_cast<std::chrono::nanoseconds>(before.time_since_epoch()).count();
    });
    Click(form->Recepteur);
    const auto ended = Clock::now();
    writer.join();
    after_100th.push_back(Ms(ended - Clock::time_point(std::chrono::nanoseconds(arrived.load()))));

    // The send, to the last byte at the far end.
    Drain(far);
    // Back to the flags saved before O_NONBLOCK was added: the reader must sleep in read until a
    // byte comes, not leave at once on an empty line.
    fcntl(far, F_SETFL, flags);
    std::atomic<long long> last_byte{0};
    std::thread reader([&] {
      char c;
      while (read(far, &c, 1) == 1) {
        // The CR closes the frame, so its arrival is that of the last byte.
        if (c == '\r') {
          last_byte = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
          return;
        }
      }
    });
    // Lets the reader get into its read before the clock starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto clicked = Clock::now();
    Click(form->Emetteur);
    reader.join();
    // Only after the join, since the reader relies on blocking reads; the next Drain needs the
    // opposite.
    fcntl(far, F_SETFL, flags | O_NONBLOCK);
    send_latency.push_back(Ms(Clock::time_point(std::chrono::nanoseconds(last_byte.load())) - clicked));
  }

  // A silent read: its length, and the processor time it costs.
  for (int round = 0; round < std::min(rounds, 3); ++round) {
    // With nothing left to read, each pass lasts the whole 5 s time-out; three passes at most keep
    // this part near 15 s.
    Drain(far);
    const double cpu_before = CpuMs();
    const auto started = Clock::now();
    Click(form->Recepteur);
    silent_end.push_back(Ms(Clock::now() - started));
    silent_cpu.push_back(CpuMs() - cpu_before);
  }

  // What a reception adds to read the line errors: one look before the
  // read and one after, as "RECEPTEUR" makes them.
  std::vector<double> counters;
  for (int round = 0; round < 1000; ++round) {
    const auto started = Clock::now();
    StartCountingLineErrors(form->State.line.Port_com());
    const win32::LineErrorCounts counted = LineErrorsSince(form->State.line.Port_com());
    counters.push_back(Ms(Clock::now() - started));
    // Only a warning: it does not change the exit code.
    if (AnyLineError(counted)) std::fprintf(stderr, "line errors on a pseudo-terminal\n");
  }

  std::printf("exchange, median of %d rounds (silent reads: %zu)\n", rounds, silent_end.size());
  // &= calls Report whatever came before, so a missed target does not hide the figures after it.
  bool met = true;
  met &= Report("reception: 100th byte in to end of the read", Median(after_100th), "ms", 0, 2);
  met &= Report("reception: the line error counters, before and after", Median(counters), "ms", 0, 0.1);
  met &= Report("reception: silent read ends after", Median(silent_end), "ms", 5000, 5010);
  met &= Report("reception: processor time of a silent 5 s read", Median(silent_cpu), "ms", 0, 5);
  met &= Report("send: click on EMETTEUR to last byte at the far end", Median(send_latency), "ms", 0, 2);

  SetMessageSink(nullptr);
  std::filesystem::remove_all(home);
  // 2 means measured but a target missed; 1, above, that the measurement could not start.
  return met ? 0 : 2;
}
