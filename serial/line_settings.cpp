#include "serial/line_settings.h"

#include "serial/ports_found.h"
#include "ui/TestRS.h"
#include "ui/window_state.h"

namespace {

// The value of a choice by the selected index; an index outside the table
// (-1: nothing selected) chooses nothing.
template <class T, std::size_t N>
const T* Choice(const T (&table)[N], int index) {
  return index >= 0 && static_cast<std::size_t>(index) < N ? &table[index] : nullptr;
}
// "RTS/CTS et DTR/DSR" raises the lines rather than asking for a handshake.
const FlowControl flow_controls[] = {
    {"AUCUN PROTOCOLE",
     [](DCB& dcb) {
       dcb.fDtrControl = DTR_CONTROL_DISABLE;
       dcb.fRtsControl = RTS_CONTROL_DISABLE;
     }},
    {"RTS/CTS et DTR/DSR",
     [](DCB& dcb) {
       dcb.fDtrControl = DTR_CONTROL_ENABLE;
       dcb.fRtsControl = RTS_CONTROL_ENABLE;
     }},
    {"Xon / Xoff",
     [](DCB& dcb) {
       dcb.fOutX = 1;
       dcb.fInX = 1;
     }},
};
}  // namespace

const FlowControl* FlowControlAt(int index) { return Choice(flow_controls, index); }

void TTestRS232::Conf_comChange(TObject*) {
  // Item i is COM(first + i): the ports that the window offers, whose names
  // the list shows (a test holds the two together).
  const int index = Conf_com->ItemIndex();
  if (index >= 0 && static_cast<unsigned>(index) <= kLastPort - kFirstPort)
    State.Nom_port = win32::PortName(kFirstPort + static_cast<unsigned>(index));
  Choix_COM->SetText(State.Nom_port.c_str());
  Choix_COM->Show();
  Vitesse_choisie->Show();
  Parite_choisie->Show();
  Nbbits_choisi->Show();
  Nbstops_choisi->Show();
  Protocol_choisi->Show();
  Annuler_init();
}

void TTestRS232::Conf_vitesseClick(TObject*) {
  static const DWORD speeds[] = {CBR_9600, CBR_4800, CBR_2400, CBR_1200};
  if (const auto* speed = Choice(speeds, Conf_vitesse->ItemIndex())) State.Vitesse_ligne = *speed;
  Vitesse_choisie->SetText(IntToStr(State.Vitesse_ligne));
  Vitesse_choisie->Show();
  Annuler_init();
}

void TTestRS232::Conf_pariteClick(TObject*) {
  // The group lists even before odd; the codes have odd (1) before even (2).
  struct Parity {
    BYTE code;
    const char* letter;
  };
  static const Parity parities[] = {{NOPARITY, "N"}, {EVENPARITY, "P"}, {ODDPARITY, "I"}};
  if (const auto* parity = Choice(parities, Conf_parite->ItemIndex())) {
    State.Parite_ligne = parity->code;
    Parite_choisie->SetText(parity->letter);
  }
  Parite_choisie->Show();
  Annuler_init();
}

void TTestRS232::Conf_nbbitsClick(TObject*) {
  static const BYTE sizes[] = {7, 8};
  if (const auto* size = Choice(sizes, Conf_nbbits->ItemIndex())) State.Bits_ligne = *size;
  Nbbits_choisi->SetText(IntToStr(State.Bits_ligne));
  Nbbits_choisi->Show();
  Annuler_init();
}

void TTestRS232::Conf_nbstopsClick(TObject*) {
  static const BYTE codes[] = {ONESTOPBIT, TWOSTOPBITS};
  if (const auto* code = Choice(codes, Conf_nbstops->ItemIndex())) State.Stops_ligne = *code;
  // Shown as the group lists it, not as the stored code.
  Nbstops_choisi->SetText(State.Stops_ligne == TWOSTOPBITS ? "2" : "1");
  Nbstops_choisi->Show();
  Annuler_init();
}

void TTestRS232::Conf_protocoleClick(TObject*) {
  if (const FlowControl* flow = FlowControlAt(Conf_protocole->ItemIndex())) State.Protocole_ligne = flow->label;
  Protocol_choisi->SetText(State.Protocole_ligne.c_str());
  Protocol_choisi->Show();
  Annuler_init();
}

void TTestRS232::Annuler_init() {
  Init_faite->SetState(cbUnchecked);
  OK_init->SetEnabled(true);
  Recepteur->SetEnabled(false);
  Emetteur->SetEnabled(false);
}
