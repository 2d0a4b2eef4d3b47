#include <string>

#include "exchange/exchange_messages.h"
#include "serial/port.h"
#include "serial/port_reopen.h"
#include "ui/TestRS.h"
#include "ui/spoken_results.h"
#include "ui/window_state.h"

namespace {
constexpr int kMaxText = 98;  // the frame's 100 bytes less the CR and the NUL
// Under XON/XOFF the peer may hold our output back without end; the send
// gives up after this and says so.
constexpr DWORD kSendBoundMs = 5000;

// Sends the send box's text and a CR; refuses, with a message, what the
// frame cannot carry, and reports a write that fails or is cut short.
void SendFrame(TTestRS232& form) {
  AnsiString text;
  try {
    text = form.Chaine_a_emettre->Text();
  } catch (const EEncodingError& error) {
    Application->ShowMessage(UnsendableCharacterMessage(error));
    return;
  }
  // A NUL would end the frame there, the rest lost without a word.
  const std::string& bytes = text.Bytes();
  if (const size_t nul = bytes.find('\0'); nul != std::string::npos) {
    Application->ShowMessage(NulCharacterMessage(static_cast<int>(nul) + 1));
    return;
  }
  if (text.Length() > kMaxText) {
    Application->ShowMessage(TextTooLongMessage(text.Length(), kMaxText));
    return;
  }

  const std::string Chaine_emise = bytes + kEndOfFrame;
  const DWORD length = static_cast<DWORD>(Chaine_emise.size());

  if (State.Port_com == nullptr) return;  // no port held: nothing to send on
  ReopenIfReplugged(form);

  COMMTIMEOUTS timeouts = {};
  GetCommTimeouts(State.Port_com, &timeouts);
  timeouts.WriteTotalTimeoutMultiplier = 0;
  timeouts.WriteTotalTimeoutConstant = kSendBoundMs;
  SetCommTimeouts(State.Port_com, &timeouts);

  DWORD written = 0;
  // Held back by XOFF, the write may take up to its bound.
  Screen->SetCursor(crHourGlass);
  const BOOL sent = WriteFile(State.Port_com, Chaine_emise.data(), length, &written, nullptr);
  Screen->SetCursor(crDefault);
  if (!sent) {
    Application->ShowMessage(SendFailureMessage(State.Nom_port.c_str(), State.Port_com, GetLastError()));
  } else if (written < length) {
    Application->ShowMessage(
        SendCutShortMessage(State.Nom_port.c_str(), State.Port_com, written, length, kSendBoundMs));
  } else {
    form.Announce(FrameSentWords(text));
  }
}
}  // namespace

void TTestRS232::EmetteurClick(TObject*) {
  ShowView(ExchangeView::kSend);
  SendFrame(*this);
}

// "Envoi" sends the box's text again, the views as they are. The views
// outlive a settings change, so the button can be there while the exchange
// is closed: it sends only on a port set up with the settings on display.
void TTestRS232::OK_emet_trameClick(TObject*) {
  if (!Emetteur->Enabled()) {
    Application->ShowMessage(SettingsNotAppliedMessage());
    return;
  }
  SendFrame(*this);
}
