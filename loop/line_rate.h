// What the characters per second that came back say of the settings the
// port really applied. Judged from what is measured, not from the kind of
// device. No Qt here.
#pragma once

#include <string>

#include "loop/combinations.h"

// How far a measured rate may be from the one the settings imply.
constexpr double kRateTolerance = 0.02;
// Bytes that come back this many times faster than the settings imply, at
// no standard speed, were not paced by a line (a pseudo-terminal, an
// emulator); beyond kFastestLineBaud no line carries them at all.
constexpr double kFarFaster = 4.0;
constexpr double kFastestLineBaud = 1000000.0;

struct RateJudgement {
  enum Kind { kHeld, kWrong, kNotMeasurable } kind = kNotMeasurable;
  std::string what;  // what went wrong, or why nothing can be said; empty when held
};

// measured characters per second against what combination implies.
RateJudgement JudgeRate(double measured, const Combination& combination);
