// The line settings that the next "OK" applies, and the tables that turn
// the window's choices into them. The numeric settings hold the
// communications API's own codes and go unchanged into the block. No Qt.
#pragma once

#include <string>

#include "port_map/ports_found.h"
#include "devices/devices.h"
#include "win32/win32.h"

// Each choice by the selected index of its group, in the group's order;
// nullptr for an index outside the table (-1: nothing selected). One row
// for each choice, with everything said of it: the settings' display, the
// words heard after "OK" (UTF-8), the code or what "OK" writes.

// COM1..COM4: item i of the port list is COM(first + i).
const unsigned* PortNumberAt(int index);
const DWORD* SpeedAt(int index);

struct ParityChoice {
  BYTE code;
  const char* letter;  // as the settings show it
  const char* spoken;  // "parité paire"
};
// The group lists even before odd; the codes have odd (1) before even (2).
const ParityChoice* ParityAt(int index);
// The row of a code; nullptr for one the group does not offer.
const ParityChoice* ParityOf(BYTE code);
const BYTE* DataBitsAt(int index);

struct StopBitsChoice {
  BYTE code;
  const char* shown;   // "1" or "2", as the group lists them, not the code
  const char* spoken;  // "2 bits de stop"
};
const StopBitsChoice* StopBitsAt(int index);
const StopBitsChoice* StopBitsOf(BYTE code);
// The stop bits as the settings show them.
const char* StopBitsShown(BYTE code);

// The flow-control choices: the label that the settings show, the words
// heard after "OK", and what "OK" writes into the block.
struct FlowControl {
  const char* label;
  const char* spoken;  // "contrôle de flux XON/XOFF"
  void (*write)(DCB& dcb);
};
const FlowControl* FlowControlAt(int index);

// What the next "OK" applies; at start, the items the form selects.
struct LineSettings {
  std::string Nom_port = win32::PortName(kFirstPort);
  DWORD Vitesse_ligne = CBR_9600;                         // baud
  BYTE Parite_ligne = NOPARITY;                           // NOPARITY, ODDPARITY or EVENPARITY
  BYTE Bits_ligne = 8;                                    // 7 or 8
  BYTE Stops_ligne = ONESTOPBIT;                          // ONESTOPBIT or TWOSTOPBITS
  std::string Protocole_ligne = FlowControlAt(0)->label;  // label of the flow control, for display only
};
