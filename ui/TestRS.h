// The main window: its controls and the handlers of their events. The
// handlers' bodies live with their subsystems (serial/, exchange/).
#pragma once

#include "vcl/vcl.h"

class TTestRS232 : public TForm {
 public:  // published: the form description names these
  TLabel* Initialiser = nullptr;
  TLabel* NBcarlus = nullptr;
  TRadioGroup* Configuration = nullptr;
  TComboBox* Conf_com = nullptr;
  TRadioGroup* Conf_vitesse = nullptr;
  TRadioGroup* Conf_parite = nullptr;
  TRadioGroup* Conf_nbbits = nullptr;
  TRadioGroup* Conf_nbstops = nullptr;
  TRadioGroup* Conf_protocole = nullptr;
  TEdit* Edit1 = nullptr;
  TEdit* Choix_COM = nullptr;
  TEdit* Vitesse_choisie = nullptr;
  TEdit* Parite_choisie = nullptr;
  TEdit* Nbbits_choisi = nullptr;
  TEdit* Nbstops_choisi = nullptr;
  TEdit* Protocol_choisi = nullptr;
  TButton* OK_init = nullptr;
  TCheckBox* Init_faite = nullptr;
  TEdit* Chaine_recue = nullptr;
  TEdit* Nbre_car_lus = nullptr;
  TButton* OK_emet_trame = nullptr;
  TButton* Recepteur = nullptr;
  TButton* Emetteur = nullptr;
  TEdit* Chaine_a_emettre = nullptr;
  TLabel* Trame_affichee = nullptr;

  void Conf_comChange(TObject* Sender);
  void Conf_vitesseClick(TObject* Sender);
  void Conf_pariteClick(TObject* Sender);
  void Conf_nbbitsClick(TObject* Sender);
  void Conf_nbstopsClick(TObject* Sender);
  void Conf_protocoleClick(TObject* Sender);
  void OK_initClick(TObject* Sender);
  void RecepteurClick(TObject* Sender);
  void EmetteurClick(TObject* Sender);
  void OK_emet_trameClick(TObject* Sender);

 public:
  void Annuler_init();
  explicit TTestRS232(TComponent* Owner);
  ~TTestRS232() override;

  static const TPublished& Published();

 protected:
  void Loaded() override;
};

extern TTestRS232* TestRS232;
