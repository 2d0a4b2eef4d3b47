// The wires of a loop: which input follows which output, read back with
// each output raised alone, and what that says of the plug's wiring; and
// the checks on the port's lines (the wires, the break). No Qt here.
#pragma once

#include "loop/report.h"
#include "win32/win32.h"

// Each output toggled and the inputs read back; not made where the port
// has no modem lines.
ReportRow CheckWires(HANDLE port, bool internal);

// A break sent and counted on its way back; not made where the driver
// counts none. characters_per_second: the line's pace, for how long a
// break must last.
ReportRow CheckBreak(HANDLE port, double characters_per_second);
