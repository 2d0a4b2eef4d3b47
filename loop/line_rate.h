// What the characters per second that came back say of the settings the
// port really applied. Judged from what is measured, not from the kind of
// device. No Qt here.
#pragma once

#include <string>

#include "loop/combinations.h"

// How far a measured rate may be from the one the settings imply.
constexpr double kRateTolerance = 0.02;
// Beyond this a rate is no line's: bytes came back far faster than any
// serial line the window's ports carry (a pseudo-terminal, an emulator that
// does not pace).
constexpr double kFastestLineBaud = 1000000.0;

struct RateJudgement {
  enum Kind { kHeld, kWrong, kNotMeasurable } kind = kNotMeasurable;
  std::string what;  // what went wrong, or why nothing can be said; empty when held
};

// measured characters per second against what combination implies.
RateJudgement JudgeRate(double measured, const Combination& combination);
