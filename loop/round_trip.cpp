#include "loop/round_trip.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "loop/interruption.h"

namespace {

using Clock = std::chrono::steady_clock;

// Bytes in flight at most: ahead enough to keep the line busy through a
// pause of our own (a quarter of a second at 9600 bauds), far below any
// driver's buffer.
constexpr std::size_t kWindow = 256;
constexpr std::size_t kChunk = 64;
// A read waits this long for its first byte, so that an interruption is
// seen at once.
constexpr DWORD kReadWaitMs = 20;
// The fewest bytes after the first read from which a rate is taken, and
// the shortest time the clock tells apart.
constexpr std::size_t kFewestForRate = 32;
constexpr double kShortestSpan = 1e-6;

// Reads return at once with what is there, or wait up to wait_ms for the
// first byte; writes hand their bytes to the driver without a bound of
// their own (the window keeps them few).
bool SetReadWait(HANDLE port, DWORD wait_ms) {
  COMMTIMEOUTS timeouts{MAXDWORD, MAXDWORD, wait_ms, 0, 0};
  return SetCommTimeouts(port, &timeouts) != FALSE;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The bytes per second that arrivals (seconds from the first read, bytes
// come by then) keep: the slope of the line closest to them all, so that
// a read late by a moment (a busy machine, an adapter's packet) moves it
// little. 0 when too few came to tell; all of them at once is faster
// than the clock can tell.
double PaceOf(const std::vector<std::pair<double, double>>& arrivals) {
  if (arrivals.empty() || arrivals.back().second - arrivals.front().second < kFewestForRate) {
    return !arrivals.empty() && arrivals.back().second >= kFewestForRate ? arrivals.back().second / kShortestSpan : 0;
  }
  double mean_t = 0, mean_n = 0;
  for (const auto& [t, n] : arrivals) {
    mean_t += t;
    mean_n += n;
  }
  mean_t /= arrivals.size();
  mean_n /= arrivals.size();
  double covariance = 0, variance = 0;
  for (const auto& [t, n] : arrivals) {
    covariance += (t - mean_t) * (n - mean_n);
    variance += (t - mean_t) * (t - mean_t);
  }
  return variance < kShortestSpan * kShortestSpan ? (arrivals.back().second - arrivals.front().second) / kShortestSpan
                                                  : covariance / variance;
}

}  // namespace

void DropWaiting(HANDLE port) {
  COMMTIMEOUTS timeouts{MAXDWORD, 0, 0, 0, 0};
  SetCommTimeouts(port, &timeouts);
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(port, buffer, sizeof buffer, &got, nullptr) && got > 0) {
  }
}

bool AByteComesBack(HANDLE port, char byte, DWORD wait_ms) {
  DropWaiting(port);
  DWORD written = 0;
  if (!WriteFile(port, &byte, 1, &written, nullptr) || written != 1) return false;
  SetReadWait(port, kReadWaitMs);
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(wait_ms);
  while (!Interrupted() && Clock::now() < end) {
    char back = 0;
    DWORD got = 0;
    if (!ReadFile(port, &back, 1, &got, nullptr)) return false;
    if (got > 0) return true;
  }
  return false;
}

RoundTrip RunRoundTrip(HANDLE port, const std::string& pattern, double characters_per_second,
                       const std::function<void(double)>& progress) {
  RoundTrip trip;
  DropWaiting(port);
  SetReadWait(port, kReadWaitMs);
  // Quiet for this long once writing is done or held, and the rest is
  // taken as lost: twenty characters' time, half a second at least.
  const auto quiet = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(std::max(0.5, 20.0 / characters_per_second)));
  Clock::time_point last_came = Clock::now();
  // Each read after the first: when it came, and all that had come by then.
  Clock::time_point first_read{};
  std::vector<std::pair<double, double>> arrivals;
  char buffer[4096];
  double shown = -1;

  while (!Interrupted()) {
    while (trip.written < pattern.size() && trip.written - std::min(trip.written, trip.received.size()) < kWindow) {
      const std::size_t ahead = trip.written - std::min(trip.written, trip.received.size());
      const DWORD length = static_cast<DWORD>(std::min({kChunk, pattern.size() - trip.written, kWindow - ahead}));
      DWORD put = 0;
      if (!WriteFile(port, pattern.data() + trip.written, length, &put, nullptr)) {
        trip.error = GetLastError();
        return trip;
      }
      trip.written += put;
      if (put < length) break;
    }
    DWORD got = 0;
    if (!ReadFile(port, buffer, sizeof buffer, &got, nullptr)) {
      trip.error = GetLastError();
      return trip;
    }
    const Clock::time_point now = Clock::now();
    if (got > 0) {
      if (trip.received.empty()) first_read = now;
      last_came = now;
      trip.received.append(buffer, got);
      arrivals.emplace_back(Seconds(now - first_read), static_cast<double>(trip.received.size()));
      if (progress) {
        const double done = std::min(1.0, static_cast<double>(trip.received.size()) / pattern.size());
        if (done - shown >= 0.01) {
          progress(done);
          shown = done;
        }
      }
    }
    // All back: one short look more for what a doubling adds.
    if (trip.written == pattern.size() && trip.received.size() >= pattern.size()) {
      if (got == 0) break;
      continue;
    }
    if (got == 0 && now - last_came > quiet) break;
  }
  trip.interrupted = Interrupted();
  trip.characters_per_second = PaceOf(arrivals);
  return trip;
}
