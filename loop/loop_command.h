// What testrs232-loop does: a port and its loop (a loopback plug, or the
// UART's internal loop) proved, each returning its exit status. Everything
// it says is French, UTF-8, on out (the table) or err (refusals, progress).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "loop/combinations.h"

constexpr int kAllHeld = 0;
constexpr int kPortFailed = 1;
constexpr int kCouldNotTest = 2;

struct LoopRun {
  std::string port;  // "COM1", or a device path
  bool internal = false;
  std::vector<Combination> combinations;
  // Progress on err as the run goes (a terminal's line, rewritten).
  bool progress = false;
};

int RunLoop(const LoopRun& run, std::ostream& out, std::ostream& err);

// --help.
void ShowHelp(std::ostream& out);
