#include "ui/TestRS.h"

#include "exchange/frame_bytes.h"
#include "ui/port_list.h"

TTestRS232* TestRS232 = nullptr;

TTestRS232::TTestRS232(TComponent* Owner) : TForm(Owner) {}

TTestRS232::~TTestRS232() = default;

void TTestRS232::Loaded() {
  FollowLines();
  ResolvePortList(*Conf_com, State.wait);
  // Served while another run of ours resolved, the window waited under the
  // busy cursor; no handler is there to put it back.
  Screen->SetCursor(crDefault);
  Chaine_recue->SetHint(AnsiString::FromUtf8Lossy(NoFrameYetHint()));
}

const TPublished& TTestRS232::Published() {
  static const TPublished published = TPublished("TTestRS232")
                                          .Field("Initialiser", &TTestRS232::Initialiser)
                                          .Field("NBcarlus", &TTestRS232::NBcarlus)
                                          .Field("Configuration", &TTestRS232::Configuration)
                                          .Field("Conf_com", &TTestRS232::Conf_com)
                                          .Field("Conf_vitesse", &TTestRS232::Conf_vitesse)
                                          .Field("Conf_parite", &TTestRS232::Conf_parite)
                                          .Field("Conf_nbbits", &TTestRS232::Conf_nbbits)
                                          .Field("Conf_nbstops", &TTestRS232::Conf_nbstops)
                                          .Field("Conf_protocole", &TTestRS232::Conf_protocole)
                                          .Field("Edit1", &TTestRS232::Edit1)
                                          .Field("Choix_COM", &TTestRS232::Choix_COM)
                                          .Field("Vitesse_choisie", &TTestRS232::Vitesse_choisie)
                                          .Field("Parite_choisie", &TTestRS232::Parite_choisie)
                                          .Field("Nbbits_choisi", &TTestRS232::Nbbits_choisi)
                                          .Field("Nbstops_choisi", &TTestRS232::Nbstops_choisi)
                                          .Field("Protocol_choisi", &TTestRS232::Protocol_choisi)
                                          .Field("OK_init", &TTestRS232::OK_init)
                                          .Field("Init_faite", &TTestRS232::Init_faite)
                                          .Field("Chaine_recue", &TTestRS232::Chaine_recue)
                                          .Field("Nbre_car_lus", &TTestRS232::Nbre_car_lus)
                                          .Field("OK_emet_trame", &TTestRS232::OK_emet_trame)
                                          .Field("Recepteur", &TTestRS232::Recepteur)
                                          .Field("Emetteur", &TTestRS232::Emetteur)
                                          .Field("Chaine_a_emettre", &TTestRS232::Chaine_a_emettre)
                                          .Field("Trame_affichee", &TTestRS232::Trame_affichee)
                                          .Method("Conf_comChange", &TTestRS232::Conf_comChange)
                                          .Method("Conf_vitesseClick", &TTestRS232::Conf_vitesseClick)
                                          .Method("Conf_pariteClick", &TTestRS232::Conf_pariteClick)
                                          .Method("Conf_nbbitsClick", &TTestRS232::Conf_nbbitsClick)
                                          .Method("Conf_nbstopsClick", &TTestRS232::Conf_nbstopsClick)
                                          .Method("Conf_protocoleClick", &TTestRS232::Conf_protocoleClick)
                                          .Method("OK_initClick", &TTestRS232::OK_initClick)
                                          .Method("RecepteurClick", &TTestRS232::RecepteurClick)
                                          .Method("EmetteurClick", &TTestRS232::EmetteurClick)
                                          .Method("OK_emet_trameClick", &TTestRS232::OK_emet_trameClick);
  return published;
}
