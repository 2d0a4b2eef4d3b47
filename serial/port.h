// The serial port that the window holds, and the settings applied to it.
#pragma once

#include "win32/win32.h"

extern HANDLE Port_com;  // nullptr when no port is held
extern DCB Dcb_ligne;

// The byte that ends a frame: the CR that a send appends, and the port's
// event character.
constexpr char kEndOfFrame = '\r';
