// Numbers as text, as the VCL's IntToStr and IntToHex give them.
#pragma once

#include "vcl/ansi_string.h"

// Decimal, with a '-' for a negative number.
AnsiString IntToStr(long long value);
// Upper-case hexadecimal, at least `digits` digits (zeros in front).
AnsiString IntToHex(unsigned long long value, int digits);
