/*
 * Echoes what arrives on a pseudo-terminal's master at the speed a serial line would have, with
 * faults on request. A thread started by the constructor runs Run until the destructor sets stop_.
 * Run reads bytes into a queue, dropping or swapping some as behaviour_ asks, and writes back
 * those whose time has come. The variable next, when the following character may start, sets the
 * pace.
 */
#include "tests/support/paced_far_end.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// The B constants are codes, not rates, hence the table; a speed not listed counts as 9600.
unsigned BaudOf(speed_t speed) {
  switch (speed) {
    case B300: return 300;
    case B600: return 600;
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 9600;
  }
}

}  // namespace

// Run uses the other members at once, so thread_ must be initialised after them.
PacedFarEnd::PacedFarEnd(int master, FarEndBehaviour behaviour)
    : master_(master), behaviour_(behaviour), thread_([this] { Run(); }) {}

PacedFarEnd::~PacedFarEnd() {
  // Set before the join, or Run would not end. master_ must stay open until the join returns.
  stop_ = true;
  thread_.join();
}

void PacedFarEnd::Run() {
  std::deque<char> queue;
  std::size_t count = 0;
  Clock::time_point next = Clock::now();
  bool holding = false;  // a byte kept back to be sent after the next
  char held = 0;
  while (!stop_) {
    // Awake at the next byte's time, or soon enough to see the end.
    const Clock::time_point now = Clock::now();
    long wait_us = 2000;
    if (!queue.empty())
      wait_us = std::max<long>(0, std::chrono::duration_cast<std::chrono::microseconds>(next - now).count());
    // The cap of 2000 µs bounds how long a stop goes unseen, and keeps the nanoseconds far below
    // the one second that a timespec allows.
    const timespec timeout{0, std::min(wait_us, 2000L) * 1000};
    pollfd entry{master_, POLLIN, 0};
    if (ppoll(&entry, 1, &timeout, nullptr) > 0 && (entry.revents & POLLIN) != 0) {
      char buffer[4096];
      const ssize_t got = read(master_, buffer, sizeof buffer);
      // An idle line starts its next character when one comes; a busy one
      // keeps its pace however late this thread wakes.
      if (got > 0 && queue.empty() && !holding) next = std::max(next, Clock::now());
      for (ssize_t i = 0; i < got; ++i) {
        // Offsets count every byte read, dropped ones too, so faults fall at fixed places in the
        // input.
        const std::size_t offset = count++;
        taken_ = count;
        if (behaviour_.silent) continue;
        // With drop_every 10, offsets 5, 15 and 25 are lost.
        if (behaviour_.drop_every != 0 && offset % behaviour_.drop_every == behaviour_.drop_every / 2) continue;
        // With swap_at 3, bytes 0 1 2 3 4 go back as 0 1 2 4 3. Zero means no swap, so the first
        // byte cannot be chosen.
        if (behaviour_.swap_at != 0 && offset == behaviour_.swap_at) {
          holding = true;
          held = buffer[i];
          continue;
        }
        queue.push_back(buffer[i]);
        if (holding) {
          queue.push_back(held);
          holding = false;
        }
      }
    }
    if (queue.empty()) continue;
    const Clock::time_point at = Clock::now();
    std::string out;
    while (!queue.empty()) {
      // Read again for each character, so a change of settings takes effect in the middle of a
      // queue.
      termios settings{};
      tcgetattr(master_, &settings);
      const unsigned baud = behaviour_.baud != 0 ? behaviour_.baud : BaudOf(cfgetospeed(&settings));
      const unsigned stops = (settings.c_cflag & CSTOPB) != 0 && !behaviour_.one_stop_bit ? 2 : 1;
      // Start bit, eight data bits and stop bits: at 9600 baud with one stop bit, 10 / 9600 s,
      // about 1.04 ms.
      const auto character = std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(static_cast<double>(1 + 8 + stops) / baud));
      // A thread that wakes late catches up: 5 ms behind at 1.04 ms a character, five go out in
      // one write.
      if (next > at) break;
      next += character;
      out.push_back(queue.front());
      queue.pop_front();
    }
    if (!out.empty() && write(master_, out.data(), out.size()) < 0) return;
  }
}
