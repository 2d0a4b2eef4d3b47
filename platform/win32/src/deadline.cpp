/*
 * Turns a duration into a fixed point on the steady clock, so that a wait made of several polls
 * counts down to one end.
 */
#include "deadline.h"

#include <climits>

namespace win32 {

Deadline Deadline::After(std::uint64_t milliseconds) {
  // Far enough to be never, near enough not to overflow the clock.
  constexpr std::uint64_t kLongest = 100ull * 365 * 24 * 3600 * 1000;
  if (milliseconds > kLongest) return None();
  return Deadline(Clock::now() + std::chrono::milliseconds(milliseconds));
}

bool Deadline::Passed() const { return limited_ && Clock::now() >= at_; }

Deadline Deadline::Earlier(const Deadline& a, const Deadline& b) {
  if (!a.limited_) return b;
  if (!b.limited_) return a;
  return a.at_ <= b.at_ ? a : b;
}

int Deadline::PollTimeout() const {
  if (!limited_) return -1;
  const auto left = at_ - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  // INT_MAX milliseconds is about 24.8 days; on a longer deadline poll can time out first, so
  // Passed decides, not poll's result.
  return milliseconds > INT_MAX ? INT_MAX : static_cast<int>(milliseconds);
}

}  // namespace win32
