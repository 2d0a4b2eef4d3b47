// "RECEPTEUR": one frame, shown with its count.
#include "exchange/frame.h"
#include "exchange/frame_bytes.h"
#include "exchange/line_errors.h"
#include "line/modem_line_words.h"
#include "ui/TestRS.h"
#include "ui/exchange_messages.h"
#include "ui/exchange_views.h"
#include "ui/spoken_results.h"

void TTestRS232::RecepteurClick(TObject*) {
  LineSession& line = State.line;
  ShowReplug(*Init_faite, line.SettleReplug());
  ShowView(ExchangeView::kReceive);
  const AnsiString waiting = "attente trame terminée par return (5 sec maxi!!) "_ansi;
  Chaine_recue->SetText(waiting);
  // Said as it shows: the focus stays on "RECEPTEUR".
  Announce(waiting);
  // The read holds the handler for up to 5 s: let the operator see that it
  // waits; the window is served meanwhile, no other handler runs.
  Screen->SetCursor(crHourGlass);
  Repaint();
  const Received received = line.Receive();
  Screen->SetCursor(crDefault);

  const AnsiString failure =
      received.device_lost ? ReceptionFailureMessage(State.settings.Nom_port.c_str(), line.Port_com(), received.error)
                           : AnsiString();
  const AnsiString frame = reinterpret_cast<const char*>(line.Trame_recue());
  const AnsiString no_data = "Pas de donnée reçue avant fin time out!!"_ansi;
  const FrameShown shown = WhatTheBoxShows(received);
  switch (shown) {
    case FrameShown::kBytes: Chaine_recue->SetText(frame); break;
    case FrameShown::kNoData: Chaine_recue->SetText(no_data); break;
    case FrameShown::kFailure: Chaine_recue->SetText(failure); break;
  }
  Nbre_car_lus->SetText(IntToStr(received.count));
  // A silence that the lines explain says so, in the tooltip and aloud.
  const std::string silence = shown == FrameShown::kNoData ? SilenceExplained(received.lines) : std::string();
  const std::string hint = FrameBytesHint(line.Trame_recue(), received.count, received.device_lost);
  Chaine_recue->SetHint(AnsiString::FromUtf8Lossy(silence.empty() ? hint : hint + "\n" + silence));
  if (!received.device_lost) {
    const AnsiString words = FrameReceivedWords(shown == FrameShown::kBytes ? frame : no_data, received.count);
    Announce(silence.empty() ? words : words + " " + AnsiString::FromUtf8Lossy(silence));
  }
  if (received.device_lost) Application->ShowMessage(failure);
  if (AnyLineError(received.line_errors))
    Application->ShowMessage(AnsiString::FromUtf8Lossy(LineErrorWords(received.line_errors)));
}
