// What the window and testrs232-ports say of the files they keep: when the
// records of the ports given by themselves cannot be read or written, and
// what another account had put among them. UTF-8; no Qt here.
#pragma once

#include <string>
#include <vector>

#include "devices/devices.h"
#include "win32/win32.h"

// "Impossible d'écrire <file> [reason] : …", a whole sentence.
std::string RecordsRefusedText(DWORD error);

// What was set aside, whose it was and where it went, one sentence each;
// empty for nothing.
std::string SetAsideText(const std::vector<win32::SetAsideEntry>& set_aside);
