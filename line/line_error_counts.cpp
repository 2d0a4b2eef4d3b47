/*
 * Brackets a read: one ClearCommError call resets the counts, a later one collects them.
 */
#include "line/line_error_counts.h"

void StartCountingLineErrors(HANDLE port) {
  if (port != nullptr) ClearCommError(port, nullptr, nullptr);
}

win32::LineErrorCounts LineErrorsSince(HANDLE port) {
  win32::LineErrorCounts counts;
  // A fresh value, whatever the failed call wrote into counts.
  if (port != nullptr && !ClearCommError(port, nullptr, nullptr, &counts)) return win32::LineErrorCounts{};
  return counts;
}
