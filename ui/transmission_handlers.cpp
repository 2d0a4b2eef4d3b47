// "EMETTEUR" and "Envoi": the send box's text and a CR, as one frame.
#include "exchange/frame.h"
#include "ui/TestRS.h"
#include "ui/exchange_messages.h"
#include "ui/exchange_views.h"
#include "ui/lines_view.h"
#include "ui/spoken_results.h"

namespace {
// Refuses, with a message, what the frame cannot carry, and reports a
// write that fails or is cut short.
void SendFrame(TTestRS232& form, WindowState& state) {
  AnsiString text;
  try {
    text = form.Chaine_a_emettre->Text();
  } catch (const EEncodingError& error) {
    Application->ShowMessage(UnsendableCharacterMessage(error));
    return;
  }
  const FrameCheck check = CheckFrameText(text.Bytes());
  if (check.fault == FrameCheck::kNul) {
    Application->ShowMessage(NulCharacterMessage(check.position));
    return;
  }
  if (check.fault == FrameCheck::kTooLong) {
    Application->ShowMessage(TextTooLongMessage(check.length, kMaxText));
    return;
  }

  if (!state.line.Held()) return;
  ShowReplug(*form.Init_faite, state.line.SettleReplug());
  // Held back by XOFF, the write may take up to its bound.
  Screen->SetCursor(crHourGlass);
  const Sent sent = state.line.Send(FrameOf(text.Bytes()));
  Screen->SetCursor(crDefault);
  const char* port = state.settings.Nom_port.c_str();
  if (sent.failed) {
    Application->ShowMessage(SendFailureMessage(port, state.line.Port_com(), sent.error));
  } else if (sent.written < sent.length) {
    // Held back by XOFF: the lines say whether the far end is still there.
    Application->ShowMessage(SendCutShortMessage(port, state.line.Port_com(), sent.written, sent.length, kSendBoundMs) +
                             " " + LinesWords(sent.lines));
  } else {
    form.Announce(FrameSentWords(text));
  }
}
}  // namespace

void TTestRS232::EmetteurClick(TObject*) {
  ShowView(ExchangeView::kSend);
  SendFrame(*this, State);
}

// "Envoi" sends the box's text again, the views as they are. The views
// outlive a settings change, so the button can be there while the exchange
// is closed: it sends only on a port set up with the settings on display.
void TTestRS232::OK_emet_trameClick(TObject*) {
  if (!Emetteur->Enabled()) {
    Application->ShowMessage(SettingsNotAppliedMessage());
    return;
  }
  SendFrame(*this, State);
}
