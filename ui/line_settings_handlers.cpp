// The six settings handlers: each stores its choice, shows it in the row of
// the chosen configuration and withdraws a completed initialisation. None
// touches the port.
#include "line/line_settings.h"
#include "ui/TestRS.h"

void TTestRS232::Conf_comChange(TObject*) {
  LineSettings& settings = State.settings;
  // Item i is COM(first + i): the ports that the window offers, whose names
  // the list shows (a test holds the two together).
  if (const unsigned* number = PortNumberAt(Conf_com->ItemIndex())) settings.Nom_port = win32::PortName(*number);
  Choix_COM->SetText(settings.Nom_port.c_str());
  Choix_COM->Show();
  Vitesse_choisie->Show();
  Parite_choisie->Show();
  Nbbits_choisi->Show();
  Nbstops_choisi->Show();
  Protocol_choisi->Show();
  Annuler_init();
}

void TTestRS232::Conf_vitesseClick(TObject*) {
  LineSettings& settings = State.settings;
  if (const DWORD* speed = SpeedAt(Conf_vitesse->ItemIndex())) settings.Vitesse_ligne = *speed;
  Vitesse_choisie->SetText(IntToStr(settings.Vitesse_ligne));
  Vitesse_choisie->Show();
  Annuler_init();
}

void TTestRS232::Conf_pariteClick(TObject*) {
  if (const ParityChoice* parity = ParityAt(Conf_parite->ItemIndex())) {
    State.settings.Parite_ligne = parity->code;
    Parite_choisie->SetText(parity->letter);
  }
  Parite_choisie->Show();
  Annuler_init();
}

void TTestRS232::Conf_nbbitsClick(TObject*) {
  LineSettings& settings = State.settings;
  if (const BYTE* size = DataBitsAt(Conf_nbbits->ItemIndex())) settings.Bits_ligne = *size;
  Nbbits_choisi->SetText(IntToStr(settings.Bits_ligne));
  Nbbits_choisi->Show();
  Annuler_init();
}

void TTestRS232::Conf_nbstopsClick(TObject*) {
  LineSettings& settings = State.settings;
  if (const BYTE* code = StopBitsAt(Conf_nbstops->ItemIndex())) settings.Stops_ligne = *code;
  Nbstops_choisi->SetText(StopBitsShown(settings.Stops_ligne));
  Nbstops_choisi->Show();
  Annuler_init();
}

void TTestRS232::Conf_protocoleClick(TObject*) {
  LineSettings& settings = State.settings;
  if (const FlowControl* flow = FlowControlAt(Conf_protocole->ItemIndex())) settings.Protocole_ligne = flow->label;
  Protocol_choisi->SetText(settings.Protocole_ligne.c_str());
  Protocol_choisi->Show();
  Annuler_init();
}

void TTestRS232::Annuler_init() {
  Init_faite->SetState(cbUnchecked);
  OK_init->SetEnabled(true);
  Recepteur->SetEnabled(false);
  Emetteur->SetEnabled(false);
}
