// What the window keeps between two clicks: the line settings that the next
// "OK" applies, the port it holds with the settings applied, and the last
// frame received. One object, so that a fresh start is one Reset.
#pragma once

#include <string>

#include "exchange/reception.h"
#include "serial/ports_found.h"
#include "serial/replugged_port.h"
#include "win32/win32.h"

struct WindowState {
  // The line settings. The numeric ones hold the communications API's own
  // codes and go unchanged into the device-control block.
  std::string Nom_port = win32::PortName(kFirstPort);
  DWORD Vitesse_ligne = 9600;                       // baud
  BYTE Parite_ligne = NOPARITY;                     // NOPARITY, ODDPARITY or EVENPARITY
  BYTE Bits_ligne = 8;                              // 7 or 8
  BYTE Stops_ligne = ONESTOPBIT;                    // ONESTOPBIT or TWOSTOPBITS
  std::string Protocole_ligne = "AUCUN PROTOCOLE";  // label of the flow control, for display only

  // The port, and the settings applied to it.
  HANDLE Port_com = nullptr;  // nullptr when no port is held
  DCB Dcb_ligne = {};
  // What the last "OK" opened, for a reopen after a replug.
  OpenedPort last_opened;

  // One read's bytes and a NUL, or the no-data text.
  unsigned char Trame_recue[kFrameBytes + 1] = {};

  // Back to a fresh start; a port held is closed.
  void Reset();
};

extern WindowState State;
