#include "serial/port.h"

#include "serial/line_settings.h"
#include "serial/modem_manager_wait.h"
#include "serial/port_list.h"
#include "serial/port_messages.h"
#include "serial/port_reopen.h"
#include "ui/TestRS.h"

HANDLE Port_com = nullptr;
DCB Dcb_ligne = {};

namespace {
// The exchange buttons say a port is ready; they must not say so when none
// is. The views are hidden either way.
void ShowInitialisation(TTestRS232& form, bool done) {
  form.Init_faite->SetState(done ? cbChecked : cbUnchecked);
  form.Emetteur->SetEnabled(done);
  form.Recepteur->SetEnabled(done);
  form.Chaine_a_emettre->Hide();
  form.Trame_affichee->Hide();
  form.NBcarlus->Hide();
  form.OK_emet_trame->Hide();
  form.Chaine_recue->Hide();
  form.Nbre_car_lus->Hide();
}
}  // namespace

void TTestRS232::OK_initClick(TObject*) {
  if (Port_com != nullptr) {
    CloseHandle(Port_com);
    Port_com = nullptr;
  }
  // An adapter plugged in since may take the port picked.
  ResolvePortList(*this);

  HANDLE port = OpenPortAfterModemManager(Nom_port);
  if (port == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    ShowInitialisation(*this, false);
    Application->ShowMessage(OpenFailureMessage(Nom_port, error));
    return;
  }

  BuildCommDCBA(Nom_port, &Dcb_ligne);
  Dcb_ligne.BaudRate = Vitesse_ligne;
  Dcb_ligne.Parity = Parite_ligne;
  Dcb_ligne.ByteSize = Bits_ligne;
  Dcb_ligne.StopBits = Stops_ligne;
  Dcb_ligne.fBinary = 1;
  if (const FlowControl* flow = FlowControlAt(Conf_protocole->ItemIndex())) flow->write(Dcb_ligne);
  Dcb_ligne.EvtChar = kEndOfFrame;

  if (!SetCommState(port, &Dcb_ligne)) {
    const DWORD error = GetLastError();
    CloseHandle(port);
    ShowInitialisation(*this, false);
    Application->ShowMessage(SetupFailureMessage(Nom_port, error));
    return;
  }

  Port_com = port;
  RememberOpenedPort(Nom_port, Dcb_ligne);
  ShowInitialisation(*this, true);
}
