// The line settings that testrs232-loop tries: the window's speeds and
// formats, the default set, and "2400:7E2" read from the command line.
// No Qt here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "win32/win32.h"

struct Combination {
  DWORD baud = CBR_9600;
  BYTE data = 8;           // 7 or 8
  BYTE parity = NOPARITY;  // NOPARITY, EVENPARITY, ODDPARITY
  BYTE stop = ONESTOPBIT;  // ONESTOPBIT or TWOSTOPBITS

  // Start, data, parity and stop bits: what one character takes on the line.
  unsigned BitsPerCharacter() const;
  // Characters per second at full pace.
  double CharactersPerSecond() const { return static_cast<double>(baud) / BitsPerCharacter(); }
  // "9600 8N1", "2400 7E2".
  std::string Name() const;
};

// The default run: every speed, both data sizes, the three parities and
// both stop counts appear, in few enough combinations for a minute.
std::vector<Combination> DefaultCombinations();

// --quick: 9600 bauds, 8 bits, no parity, 1 stop bit.
Combination QuickCombination();

// "SPEED:FORMAT" as --only takes it: a speed of the window (1200, 2400,
// 4800, 9600), then data bits (7, 8), parity (N; E or P for even, O or I
// for odd, any case) and stop bits (1, 2): "2400:7E2". None for anything
// else.
std::optional<Combination> ParseCombination(const std::string& text);
