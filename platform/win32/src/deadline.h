// A point on the monotonic clock by which a wait ends, or none.
#pragma once

#include <chrono>
#include <cstdint>

namespace win32 {

class Deadline {
 public:
  using Clock = std::chrono::steady_clock;

  Deadline() = default;  // none
  static Deadline None() { return Deadline(); }
  static Deadline After(std::uint64_t milliseconds);

  bool Passed() const;
  bool Limited() const { return limited_; }
  // The earlier of two deadlines; none only when both are none.
  static Deadline Earlier(const Deadline& a, const Deadline& b);
  // For poll(2): -1 without a deadline, else the milliseconds left, rounded
  // up so that poll never wakes before the deadline and spins.
  int PollTimeout() const;

 private:
  explicit Deadline(Clock::time_point at) : limited_(true), at_(at) {}

  bool limited_ = false;
  Clock::time_point at_{};
};

}  // namespace win32
