/*
 * Shows one exchange's controls while hiding the other's, and updates the initialisation box after
 * a replug check.
 */
#include "ui/exchange_views.h"

#include "ui/TestRS.h"

void TTestRS232::ShowView(ExchangeView view) {
  // kNone makes both flags false, which hides all six controls.
  const bool send = view == ExchangeView::kSend;
  const bool receive = view == ExchangeView::kReceive;
  Chaine_a_emettre->SetVisible(send);
  OK_emet_trame->SetVisible(send);
  Trame_affichee->SetVisible(receive);
  NBcarlus->SetVisible(receive);
  Chaine_recue->SetVisible(receive);
  Nbre_car_lus->SetVisible(receive);
}

// Other values leave the box as it was.
void ShowReplug(TCheckBox& Init_faite, Replug replug) {
  if (replug == Replug::kReopened) Init_faite.SetState(cbChecked);
  if (replug == Replug::kStillGone) Init_faite.SetState(cbUnchecked);
}
