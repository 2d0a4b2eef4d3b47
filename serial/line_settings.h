// The line settings that the next "OK" applies to the port. The numeric
// ones hold the communications API's own codes and go unchanged into the
// device-control block.
#pragma once

#include "win32/win32.h"

extern char* Nom_port;         // writable, 4 characters and the NUL
extern DWORD Vitesse_ligne;    // baud
extern BYTE Parite_ligne;      // NOPARITY, ODDPARITY or EVENPARITY
extern BYTE Bits_ligne;        // 7 or 8
extern BYTE Stops_ligne;       // ONESTOPBIT or TWOSTOPBITS
extern char Protocole_ligne[]; // label of the flow control, for display only

// The flow-control choices, in the order of the Conf_protocole group: the
// label that the settings show and what "OK" writes into the block.
struct FlowControl {
  const char* label;
  void (*write)(DCB& dcb);
};
// The choice at an index of the group; nullptr for none (-1: nothing selected).
const FlowControl* FlowControlAt(int index);
