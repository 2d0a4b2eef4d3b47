// "OK": the port picked, opened and set up with the settings on display.
#include "ui/TestRS.h"
#include "ui/lines_view.h"
#include "ui/port_list.h"
#include "ui/port_messages.h"
#include "ui/spoken_results.h"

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
  State.line.Close();
  // An adapter plugged in since may take the port picked.
  ResolvePortList(*Conf_com, State.wait);

  const LineSettings& settings = State.settings;
  const FlowControl* flow = FlowControlAt(Conf_protocole->ItemIndex());
  // While ModemManager holds the port, the window is served under the busy
  // cursor; closed meanwhile, nothing is opened and nothing more is said.
  const OpenResult opened = State.line.Open(settings, flow);
  Screen->SetCursor(crDefault);
  if (opened.step == OpenResult::kGivenUp) return;
  ShowInitialisation(*this, opened.ok());
  ShowLinesAfterOpen(*this, opened.lines, opened.ok());
  if (opened.step == OpenResult::kOpenRefused) {
    Application->ShowMessage(OpenFailureMessage(settings.Nom_port.c_str(), opened.error));
  } else if (opened.step == OpenResult::kSetupRefused) {
    Application->ShowMessage(SetupFailureMessage(settings.Nom_port.c_str(), opened.error));
  } else {
    Announce(PortOpenedWords(settings.Nom_port.c_str(), State.line.Dcb_ligne(), flow) + " " + LinesWords(opened.lines));
  }
}
