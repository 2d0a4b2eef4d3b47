#include "ui/TestRS.h"

#include "exchange/frame_bytes.h"
#include "ui/port_list.h"

// The constructor does not set this pointer, so it stays null until whoever creates the window
// assigns it.
TTestRS232* TestRS232 = nullptr;

// The controls are still null here. Work that needs them belongs in Loaded().
TTestRS232::TTestRS232(TComponent* Owner) : TForm(Owner) {}

TTestRS232::~TTestRS232() = default;

void TTestRS232::Loaded() {
  FollowLines();
  ResolvePortList(*Conf_com, State.wait);
  // Served while another run of ours resolved, the window waited under the
  // busy cursor; no handler is there to put it back.
  Screen->SetCursor(crDefault);
  Chaine_recue->SetHint(AnsiString::FromUtf8Lossy(NoFrameYetHint()));
}

// Every control and every handler that the form description names, in its
// order: the table is written from ui/TestRS.form as the program is built.
const TPublished& TTestRS232::Published() {
  static const TPublished published = TPublished("TTestRS232")
#include "TestRS.published.inc"
      ;
  return published;
}
