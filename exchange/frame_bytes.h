// A frame's bytes as they came, for the received text's tooltip: the text
// stops at a NUL and cannot show a CR or a control byte, the hexadecimal
// can. No Qt: UTF-8, turned into the window's text where it is shown.
#pragma once

#include <string>

#include "win32/win32.h"

// "41 42 00 43 0D — 5 octets"; for no byte, that none came within the
// wait, or that the read was cut short when interrupted.
std::string FrameBytesHint(const unsigned char* bytes, DWORD count, bool interrupted = false);

// Before the first reception.
std::string NoFrameYetHint();
