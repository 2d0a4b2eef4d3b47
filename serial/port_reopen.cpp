#include "serial/port_reopen.h"

#include "serial/port.h"
#include "serial/replugged_port.h"
#include "ui/TestRS.h"

namespace {
OpenedPort& LastOpened() {
  static OpenedPort opened;
  return opened;
}
}  // namespace

void RememberOpenedPort(const char* port, const DCB& dcb) { LastOpened() = DescribeOpenedPort(port, dcb); }

void ReopenIfReplugged(TTestRS232& form) {
  if (Port_com == nullptr || !DeviceGone(Port_com)) return;
  HANDLE fresh = ReopenSameAdapter(LastOpened());
  if (fresh == INVALID_HANDLE_VALUE) {
    form.Init_faite->SetState(cbUnchecked);
    return;
  }
  CloseHandle(Port_com);
  Port_com = fresh;
  form.Init_faite->SetState(cbChecked);
}
