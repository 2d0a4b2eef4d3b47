// The bench's report: with TESTRS232_BENCH_REPORT naming a file, each case
// of the run is appended to it as a row (passed, failed or skipped, and
// why), under a head (bench, adapters, kernel) that the first run writes.
// The rows are Markdown, to be pasted into a report as they stand.
#pragma once

#include "win32/win32.h"

namespace exchange_bench {

// Call after InitGoogleTest; tier names the rows ("API", "window").
void ReportTo(const char* tier);

// The line errors a case counted, for its row of the report.
void RecordLineErrors(const win32::LineErrorCounts& counts);

}  // namespace exchange_bench
