#include "exchange/reception.h"

#include <cstring>

#include "exchange/exchange_messages.h"
#include "serial/line_settings.h"
#include "serial/port.h"
#include "serial/port_reopen.h"
#include "ui/TestRS.h"

unsigned char Trame_recue[101] = {};

namespace {
constexpr DWORD kFrameBytes = 100;
// A frame is what comes within 5 s of the click; bytes more than 65.5 s
// apart would end it early, which the 5 s already rule out.
constexpr DWORD kFrameWaitMs = 5000;
constexpr DWORD kByteGapMs = 65535;
const char kNoData[] = "Pas de donnée reçue avant fin time out!!";
}  // namespace

void TTestRS232::RecepteurClick(TObject*) {
  ReopenIfReplugged(*this);
  Chaine_a_emettre->Hide();
  Trame_affichee->Show();
  NBcarlus->Show();
  OK_emet_trame->Hide();
  Chaine_recue->Show();
  Chaine_recue->SetText("attente trame terminée par return (5 sec maxi!!) ");
  Nbre_car_lus->Show();
  // The read holds the window for up to 5 s: let the operator see that it
  // waits, without dispatching anything else meanwhile.
  Screen->SetCursor(crHourGlass);
  Repaint();

  SetCommMask(Port_com, EV_RXFLAG);
  COMMTIMEOUTS timeouts = {};
  timeouts.ReadIntervalTimeout = kByteGapMs;
  timeouts.ReadTotalTimeoutMultiplier = 0;
  timeouts.ReadTotalTimeoutConstant = kFrameWaitMs;
  timeouts.WriteTotalTimeoutMultiplier = 0;
  timeouts.WriteTotalTimeoutConstant = 0;
  SetCommTimeouts(Port_com, &timeouts);

  DWORD count = 0;
  const BOOL read = ReadFile(Port_com, Trame_recue, kFrameBytes, &count, nullptr);
  Screen->SetCursor(crDefault);
  // A read that ends on its time-out succeeds; one that fails on a held
  // port lost the device, which is not "no data".
  const DWORD error = read ? ERROR_SUCCESS : GetLastError();
  const bool device_lost = !read && Port_com != nullptr;

  if (count == 0) {
    std::memcpy(Trame_recue, kNoData, sizeof kNoData);
  } else {
    Trame_recue[count] = 0;
  }
  if (device_lost && count == 0) {
    Chaine_recue->SetText(ReceptionFailureMessage(Nom_port, Port_com, error));
  } else {
    Chaine_recue->SetText(reinterpret_cast<const char*>(Trame_recue));
  }
  Nbre_car_lus->SetText(IntToStr(count));
  if (device_lost) Application->ShowMessage(ReceptionFailureMessage(Nom_port, Port_com, error));
}
