// "RECEPTEUR": one frame, shown with its count.
#include "exchange/frame.h"
#include "ui/TestRS.h"
#include "ui/exchange_messages.h"
#include "ui/exchange_views.h"

void TTestRS232::RecepteurClick(TObject*) {
  LineSession& line = State.line;
  const Received received = line.Receive([this](Replug replug) {
    ShowReplug(*Init_faite, replug);
    ShowView(ExchangeView::kReceive);
    Chaine_recue->SetText("attente trame terminée par return (5 sec maxi!!) "_ansi);
    // The read holds the window for up to 5 s: let the operator see that it
    // waits, without dispatching anything else meanwhile.
    Screen->SetCursor(crHourGlass);
    Repaint();
  });
  Screen->SetCursor(crDefault);

  const AnsiString failure =
      received.device_lost ? ReceptionFailureMessage(State.settings.Nom_port.c_str(), line.Port_com(), received.error)
                           : AnsiString();
  switch (WhatTheBoxShows(received)) {
    case FrameShown::kBytes: Chaine_recue->SetText(reinterpret_cast<const char*>(line.Trame_recue())); break;
    case FrameShown::kNoData: Chaine_recue->SetText("Pas de donnée reçue avant fin time out!!"_ansi); break;
    case FrameShown::kFailure: Chaine_recue->SetText(failure); break;
  }
  Nbre_car_lus->SetText(IntToStr(received.count));
  if (received.device_lost) Application->ShowMessage(failure);
}
