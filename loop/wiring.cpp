#include "loop/wiring.h"

ReportRow CheckWires(HANDLE, bool) {
  ReportRow row;
  row.check = "Fils";
  row.state = ReportRow::kNotMade;
  row.result = "non vérifiés";
  return row;
}

ReportRow CheckBreak(HANDLE, double) {
  ReportRow row;
  row.check = "Break";
  row.state = ReportRow::kNotMade;
  row.result = "non vérifié";
  return row;
}
