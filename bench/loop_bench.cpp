// Figures of testrs232-loop, run as a technician runs it on a
// pseudo-terminal whose far end keeps the pace a UART would
// (tests/support/paced_far_end.h): the default run's time, --quick's, and
// how far the rate it measures is from what the settings imply.
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/paced_far_end.h"
#include "tests/support/program_run.h"

namespace {

using Clock = std::chrono::steady_clock;

bool Report(const char* figure, double value, const char* unit, double high) {
  const bool met = value <= high;
  char target[64];
  std::snprintf(target, sizeof target, "at most %g %s", high, unit);
  std::printf("%-58s %9.3f %s   target %-18s %s\n", figure, value, unit, target, met ? "met" : "NOT MET");
  return met;
}

// "9600 8N1  1440/1440  aucun  non comptées  959,8 pour 960,0  OK": the
// measured and nominal rates of each row that has them.
std::vector<std::pair<double, double>> Rates(const std::string& out) {
  std::vector<std::pair<double, double>> rates;
  std::size_t at = 0;
  while ((at = out.find(" pour ", at)) != std::string::npos) {
    const std::size_t start = out.rfind(' ', at - 1) + 1;
    std::string measured = out.substr(start, at - start);
    const std::size_t end = out.find(' ', at + 6);
    std::string nominal = out.substr(at + 6, end - at - 6);
    for (std::string* text : {&measured, &nominal})
      for (char& c : *text)
        if (c == ',') c = '.';
    rates.emplace_back(std::stod(measured), std::stod(nominal));
    at = end;
  }
  return rates;
}

}  // namespace

int main() {
  int master = -1, slave = -1;
  char name[256];
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
    std::perror("openpty");
    return 1;
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  bool met = true;
  {
    PacedFarEnd far(master);
    const Clock::time_point start = Clock::now();
    const ProgramRun run = RunProgram(TESTRS232_LOOP_BINARY, {name});
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (run.status != 0) {
      std::fprintf(stderr, "testrs232-loop ended with %d:\n%s%s", run.status, run.out.c_str(), run.err.c_str());
      return 1;
    }
    met &= Report("default run on a paced pseudo-terminal", seconds, "s", 60);
    double worst = 0;
    for (const auto& [measured, nominal] : Rates(run.out))
      worst = std::max(worst, std::fabs(measured - nominal) / nominal * 100);
    met &= Report("measured rate's error against the nominal, worst row", worst, "%", 0.5);

    const Clock::time_point quick_start = Clock::now();
    const ProgramRun quick = RunProgram(TESTRS232_LOOP_BINARY, {"--quick", name});
    met &= quick.status == 0;
    met &= Report("--quick run", std::chrono::duration<double>(Clock::now() - quick_start).count(), "s", 3);
  }
  close(slave);
  close(master);
  return met ? 0 : 2;
}
