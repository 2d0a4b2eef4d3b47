// Figures of the modem lines in the window: a reading of the lines handed
// over by the line session's watcher, to Init_faite's tooltip updated,
// with the window idle and during a 5 s reception. A pseudo-terminal has
// no lines: the readings are handed over from a thread of their own through
// the window's wait, as the line session hands its watcher's. The watcher's own half, a line's
// change in the driver to its reading, is measured on the CDC-ACM gadget in
// the virtual machine (vm.usb_serial prints "DSR absent told after … ms").
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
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
#include "devices/devices.h"
#include "port_map/program_name.h"
#include "ui/TestRS.h"
#include "ui/lines_view.h"
#include "vcl/testing.h"

namespace {
using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}
double Worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

bool Report(const char* figure, double value, const char* unit, double high) {
  const bool met = value <= high;
  char target[64];
  std::snprintf(target, sizeof target, "at most %g %s", high, unit);
  std::printf("%-58s %9.3f %s   target %-18s %s\n", figure, value, unit, target, met ? "met" : "NOT MET");
  return met;
}

// When the tooltip last changed, as Qt tells the widget.
class TooltipWatch : public QObject {
 public:
  std::atomic<long long> changed{0};

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ToolTipChange)
      changed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    return false;
  }
};

long long Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

ModemLines Reading(int i) {
  ModemLines lines;
  lines.known = true;
  lines.status = MS_CTS_ON | (i % 2 == 0 ? MS_DSR_ON | MS_RLSD_ON : 0);
  lines.changes.counted = true;
  lines.changes.dsr = lines.changes.rlsd = static_cast<DWORD>(i);
  return lines;
}

// Hands a reading over from this thread and waits until the tooltip has
// changed since; the time between, in ms, or a negative figure for none
// within a second.
double Handed(TTestRS232& form, TooltipWatch& watch, int i) {
  const long long handed = Now();
  const ModemLines lines = Reading(i);
  form.State.wait.Tell([&form, lines] { form.State.lines_listener->LinesChanged(lines); });
  while (watch.changed.load() < handed) {
    if (Now() - handed > 1'000'000'000LL) return -1;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return (watch.changed.load() - handed) / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 50;
  if (rounds < 1) rounds = 1;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);

  BenchPort port;
  if (!MapBenchPort(port)) return 1;
  const int far = port.far;
  const std::filesystem::path& home = port.home;

  TTestRS232* form = StartBenchWindow();
  QTest::mouseClick(ItemWidgetOf(form->Conf_vitesse, 0), Qt::LeftButton);
  QTest::mouseClick(WidgetOf(form->OK_init), Qt::LeftButton);
  if (form->State.line.Port_com() == nullptr) {
    std::fprintf(stderr, "COM1 did not open\n");
    return 1;
  }
  TooltipWatch watch;
  WidgetOf(form->Init_faite)->installEventFilter(&watch);

  // The window idle: its event loop waits for them as it waits for
  // anything.
  std::vector<double> idle;
  std::atomic<bool> lost{false};
  QEventLoop loop;
  std::thread idle_readings([&] {
    for (int i = 1; i <= rounds; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const double ms = Handed(*form, watch, i);
      if (ms < 0) lost = true;
      else idle.push_back(ms);
    }
    QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
  });
  loop.exec();
  idle_readings.join();

  // During a reception: the read's wait serves the window.
  std::vector<double> reading;
  std::thread read_readings([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int i = 1; i <= 40; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const double ms = Handed(*form, watch, rounds + i);
      if (ms < 0) lost = true;
      else reading.push_back(ms);
    }
  });
  QTest::mouseClick(WidgetOf(form->Recepteur), Qt::LeftButton);
  read_readings.join();

  std::printf("modem lines, %d readings idle, %zu during a reception\n", rounds, reading.size());
  bool met = !lost;
  if (lost) std::printf("a reading never reached the tooltip\n");
  met &= Report("a reading to the tooltip updated, idle (median)", Median(idle), "ms", 20);
  met &= Report("a reading to the tooltip updated, idle (worst)", Worst(idle), "ms", 20);
  met &= Report("a reading to the tooltip updated, during a reception (median)", Median(reading), "ms", 20);
  met &= Report("a reading to the tooltip updated, during a reception (worst)", Worst(reading), "ms", 20);

  SetMessageSink(nullptr);
  std::filesystem::remove_all(home);
  close(far);
  return met ? 0 : 2;
}
