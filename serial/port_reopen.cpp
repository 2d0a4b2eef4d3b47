/*
 * Remembers what "OK" opened and, before an exchange, replaces a dead handle with a fresh one on
 * the same adapter.
 */
#include "serial/port_reopen.h"

#include "serial/port.h"
#include "serial/replugged_port.h"
#include "ui/TestRS.h"
#include "ui/window_state.h"

void RememberOpenedPort(const char* port, const DCB& dcb) { State.last_opened = DescribeOpenedPort(port, dcb); }

void ReopenIfReplugged(TTestRS232& form) {
  if (State.Port_com == nullptr || !DeviceGone(State.Port_com)) return;
  HANDLE fresh = ReopenSameAdapter(State.last_opened);
  if (fresh == INVALID_HANDLE_VALUE) {
    form.Init_faite->SetState(cbUnchecked);
    return;
  }
  // Reached only with a fresh handle in hand.
  CloseHandle(State.Port_com);
  State.Port_com = fresh;
  // Also undoes the uncheck left by an earlier try that failed.
  form.Init_faite->SetState(cbChecked);
}
