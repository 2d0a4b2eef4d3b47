// The wires of a loop: which input follows which output, read back with
// each output raised alone, and what that says of the plug's wiring; and
// the checks on the port's lines (the wires, the break). No Qt here.
#pragma once

#include "loop/report.h"
#include "win32/win32.h"

// The inputs (MS_CTS_ON, MS_DSR_ON, MS_RING_ON, MS_RLSD_ON) read with both
// outputs dropped, with DTR alone raised, and with RTS alone raised.
struct WireReadings {
  DWORD none = 0, dtr = 0, rts = 0;
};

// The row for the wires found, "DTR → DSR et DCD, RTS → CTS": OK when
// they are what the loop should give (a plug: DTR to DSR and DCD, RTS to
// CTS, RI free or on DTR; the internal loop: DTR to DSR, RTS to CTS, DCD
// and RI the UART's own), else the wire missing or crossed.
ReportRow WiringRow(const WireReadings& readings, bool internal);

// Each output toggled and the inputs read back; not made where the port
// has no modem lines. The outputs are left dropped.
ReportRow CheckWires(HANDLE port, bool internal);

// A break sent and counted on its way back; not made where the driver
// counts none or sends none, nor where the loop did not keep a line's pace
// (an emulator's, which may hand bytes round and not a break): a break
// that does not come back is a fault only on a loop that behaves as a
// line. characters_per_second: the line's pace.
ReportRow CheckBreak(HANDLE port, double characters_per_second, bool paced);
