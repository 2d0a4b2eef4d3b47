// The main window: its controls, the handlers of their events and the
// state they share. The handlers' bodies are the files of ui/ named for
// them: line_settings_handlers.cpp, open_handler.cpp,
// reception_handler.cpp and transmission_handlers.cpp.
#pragma once

#include "ui/window_state.h"
#include "vcl/vcl.h"

// Which exchange shows its views: none (after "OK" and at start), the send
// box and "Envoi", or the received frame and its count, with their labels.
enum class ExchangeView { kNone, kSend, kReceive };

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
  void ShowView(ExchangeView view);  // the one place that shows and hides them
  // The lines' changes told to the window from here on (ui/lines_view.cpp).
  void FollowLines();
  explicit TTestRS232(TComponent* Owner);
  ~TTestRS232() override;

  static const TPublished& Published();

  // The line settings and the line session; the window's alone.
  WindowState State;

 protected:
  void Loaded() override;
};

extern TTestRS232* TestRS232;
