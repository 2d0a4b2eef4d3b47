// The line settings that the next "OK" applies, and the tables that turn
// the window's choices into them. The numeric settings hold the
// communications API's own codes and go unchanged into the block. No Qt.
#pragma once

#include <string>

#include "port_map/ports_found.h"
#include "devices/devices.h"
#include "win32/win32.h"

// Each choice by the selected index of its group, in the group's order;
// nullptr for an index outside the table (-1: nothing selected).

// COM1..COM4: item i of the port list is COM(first + i).
const unsigned* PortNumberAt(int index);
const DWORD* SpeedAt(int index);

struct ParityChoice {
  BYTE code;
  const char* letter;  // as the settings show it
};
// The group lists even before odd; the codes have odd (1) before even (2).
const ParityChoice* ParityAt(int index);
const BYTE* DataBitsAt(int index);
const BYTE* StopBitsAt(int index);
// "1" or "2": stop bits as the group lists them, not as the stored code.
const char* StopBitsShown(BYTE code);

// The flow-control choices: the label that the settings show and what
// "OK" writes into the block.
struct FlowControl {
  const char* label;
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
