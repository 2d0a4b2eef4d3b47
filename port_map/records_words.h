// What the window and testrs232-ports say when the records of the ports
// given by themselves cannot be read or written. UTF-8; no Qt here.
#pragma once

#include <string>

#include "win32/win32.h"

// "Impossible d'écrire <file> [reason] : …", a whole sentence.
std::string RecordsRefusedText(DWORD error);
