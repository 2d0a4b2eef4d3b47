#include "exchange/reception.h"

#include <cstring>

#include "exchange/exchange_messages.h"
#include "exchange/frame_bytes.h"
#include "exchange/line_errors.h"
#include "serial/port_reopen.h"
#include "ui/TestRS.h"
#include "ui/spoken_results.h"
#include "ui/window_state.h"

namespace {
// A frame is what comes within 5 s of the click; bytes more than 65.5 s
// apart would end it early, which the 5 s already rule out.
constexpr DWORD kFrameWaitMs = 5000;
constexpr DWORD kByteGapMs = 65535;

}  // namespace

void TTestRS232::RecepteurClick(TObject*) {
  ReopenIfReplugged(*this);
  ShowView(ExchangeView::kReceive);
  Chaine_recue->SetText("attente trame terminée par return (5 sec maxi!!) "_ansi);
  // The read holds the window for up to 5 s: let the operator see that it
  // waits, without dispatching anything else meanwhile.
  Screen->SetCursor(crHourGlass);
  Repaint();

  SetCommMask(State.Port_com, EV_RXFLAG);
  COMMTIMEOUTS timeouts = {};
  timeouts.ReadIntervalTimeout = kByteGapMs;
  timeouts.ReadTotalTimeoutMultiplier = 0;
  timeouts.ReadTotalTimeoutConstant = kFrameWaitMs;
  timeouts.WriteTotalTimeoutMultiplier = 0;
  timeouts.WriteTotalTimeoutConstant = 0;
  SetCommTimeouts(State.Port_com, &timeouts);

  DWORD count = 0;
  BOOL read = FALSE;
  DWORD error = ERROR_SUCCESS;
  StartCountingLineErrors(State.Port_com);
  Application->WaitFor([&] {
    read = ReadFile(State.Port_com, State.Trame_recue, kFrameBytes, &count, nullptr);
    // A read that ends on its time-out succeeds; one that fails on a held
    // port lost the device, which is not "no data".
    if (!read) error = GetLastError();
  });
  Screen->SetCursor(crDefault);
  const bool device_lost = !read && State.Port_com != nullptr;
  const win32::LineErrorCounts line_errors = device_lost ? win32::LineErrorCounts{} : LineErrorsSince(State.Port_com);

  if (count == 0) {
    const AnsiString no_data = "Pas de donnée reçue avant fin time out!!"_ansi;
    std::memcpy(State.Trame_recue, no_data.c_str(), no_data.Length() + 1);
  } else {
    State.Trame_recue[count] = 0;
  }
  if (device_lost && count == 0) {
    Chaine_recue->SetText(ReceptionFailureMessage(State.Nom_port.c_str(), State.Port_com, error));
  } else {
    Chaine_recue->SetText(reinterpret_cast<const char*>(State.Trame_recue));
  }
  Nbre_car_lus->SetText(IntToStr(count));
  Chaine_recue->SetHint(AnsiString::FromUtf8Lossy(FrameBytesHint(State.Trame_recue, count, device_lost)));
  if (!device_lost) Announce(FrameReceivedWords(reinterpret_cast<const char*>(State.Trame_recue), count));
  if (device_lost) Application->ShowMessage(ReceptionFailureMessage(State.Nom_port.c_str(), State.Port_com, error));
  if (AnyLineError(line_errors)) Application->ShowMessage(AnsiString::FromUtf8Lossy(LineErrorWords(line_errors)));
}
