/*
 * Handles the click on "OK": lets the held port go, refreshes the list's hints, opens the chosen
 * port, then fills and applies its control block. State.Port_com receives the handle only once the
 * block is accepted, so a refusal at either step leaves it null, with the exchange buttons
 * disabled. Success also records the port for a later reopen.
 */
#include "serial/port.h"

#include "serial/line_block.h"
#include "serial/line_settings.h"
#include "serial/modem_manager_wait.h"
#include "serial/port_list.h"
#include "serial/port_messages.h"
#include "serial/port_reopen.h"
#include "ui/TestRS.h"
#include "ui/spoken_results.h"
#include "ui/window_state.h"

namespace {
// The exchange buttons say a port is ready; they must not say so when none
// is. The views are hidden either way.
void ShowInitialisation(TTestRS232& form, bool done) {
  form.Init_faite->SetState(done ? cbChecked : cbUnchecked);
  form.Emetteur->SetEnabled(done);
  form.Recepteur->SetEnabled(done);
  form.ShowView(ExchangeView::kNone);
}
}  // namespace

void TTestRS232::OK_initClick(TObject*) {
  // Closed before the open below: the port is opened unshared, so our own handle would make it
  // busy.
  if (State.Port_com != nullptr) {
    CloseHandle(State.Port_com);
    State.Port_com = nullptr;
  }
  // An adapter plugged in since may take the port picked.
  ResolvePortList(*this);

  HANDLE port = OpenPortAfterModemManager(State.Nom_port.c_str());
  if (port == INVALID_HANDLE_VALUE) {
    // Saved at once, since the window calls that follow may change the last error.
    const DWORD error = GetLastError();
    ShowInitialisation(*this, false);
    Application->ShowMessage(OpenFailureMessage(State.Nom_port.c_str(), error));
    return;
  }

  FillLineBlock(State.Dcb_ligne, State.Nom_port.c_str(), State.Vitesse_ligne, State.Parite_ligne, State.Bits_ligne,
                State.Stops_ligne);
  // Written after FillLineBlock, whose defaults would otherwise replace it; with no protocol
  // selected, nothing is written over the block.
  if (const FlowControl* flow = FlowControlAt(Conf_protocole->ItemIndex())) flow->write(State.Dcb_ligne);

  if (!SetCommState(port, &State.Dcb_ligne)) {
    // Read before CloseHandle, which can set its own error.
    const DWORD error = GetLastError();
    CloseHandle(port);
    ShowInitialisation(*this, false);
    Application->ShowMessage(SetupFailureMessage(State.Nom_port.c_str(), error));
    return;
  }

  State.Port_com = port;
  RememberOpenedPort(State.Nom_port.c_str(), State.Dcb_ligne);
  ShowInitialisation(*this, true);
  Announce(PortOpenedWords(State.Nom_port.c_str(), State.Dcb_ligne, Conf_protocole->ItemIndex()));
}
