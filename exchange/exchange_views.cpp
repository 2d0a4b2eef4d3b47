/*
 * Shows the send controls or the reception controls for the view asked for, and hides the other
 * group.
 */
#include "ui/TestRS.h"

void TTestRS232::ShowView(ExchangeView view) {
  const bool send = view == ExchangeView::kSend;
  const bool receive = view == ExchangeView::kReceive;
  Chaine_a_emettre->SetVisible(send);
  OK_emet_trame->SetVisible(send);
  Trame_affichee->SetVisible(receive);
  NBcarlus->SetVisible(receive);
  Chaine_recue->SetVisible(receive);
  Nbre_car_lus->SetVisible(receive);
}
