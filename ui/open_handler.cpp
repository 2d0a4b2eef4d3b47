// "OK": the port picked, opened and set up with the settings on display.
#include "line/modem_manager_wait.h"
#include "ui/TestRS.h"
#include "ui/port_list.h"
#include "ui/port_messages.h"
#include "ui/spoken_results.h"

namespace {
// While ModemManager holds the port: the busy cursor, the window painting,
// the operator's input held back; given up when the window has closed.
class WindowWait final : public PortWait {
 public:
  void Begins() override { Screen->SetCursor(crHourGlass); }
  void Serve() override { Application->ProcessMessages(); }
  bool GivenUp() const override {
    const TForm* window = Application->MainForm();
    return Application->Terminated() || (window != nullptr && !window->Visible());
  }
  void Ends() override { Screen->SetCursor(crDefault); }
};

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
  ResolvePortList(*Conf_com);

  WindowWait wait;
  const LineSettings& settings = State.settings;
  const int flow = Conf_protocole->ItemIndex();
  const OpenResult opened = State.line.Open(settings, FlowControlAt(flow), &wait);
  ShowInitialisation(*this, opened.ok());
  if (opened.step == OpenResult::kOpenRefused) {
    Application->ShowMessage(OpenFailureMessage(settings.Nom_port.c_str(), opened.error));
  } else if (opened.step == OpenResult::kSetupRefused) {
    Application->ShowMessage(SetupFailureMessage(settings.Nom_port.c_str(), opened.error));
  } else {
    Announce(PortOpenedWords(settings.Nom_port.c_str(), State.line.Dcb_ligne(), flow));
  }
}
