/*
 * Turns line settings into the figures and labels of a run, and a word of the command line into
 * line settings. The bit count feeds the expected pace, against which the pattern's length and the
 * measured rate are set. The name heads a table row and is also what tells whether a device kept
 * the settings asked.
 */
#include "loop/combinations.h"

#include <cctype>

unsigned Combination::BitsPerCharacter() const {
  // The first 1 is the start bit. 8N1 gives 1 + 8 + 0 + 1 = 10 bits, so 960 characters per second
  // at 9600; 7E2 gives 1 + 7 + 1 + 2 = 11.
  return 1u + data + (parity == NOPARITY ? 0u : 1u) + (stop == TWOSTOPBITS ? 2u : 1u);
}

std::string Combination::Name() const {
  const char parity_letter = parity == EVENPARITY ? 'E' : parity == ODDPARITY ? 'O' : 'N';
  return std::to_string(baud) + " " + std::to_string(data) + parity_letter + (stop == TWOSTOPBITS ? "2" : "1");
}

std::vector<Combination> DefaultCombinations() {
  return {
      {CBR_9600, 8, NOPARITY, ONESTOPBIT},   {CBR_9600, 8, NOPARITY, TWOSTOPBITS},
      {CBR_9600, 8, EVENPARITY, ONESTOPBIT}, {CBR_9600, 8, ODDPARITY, ONESTOPBIT},
      {CBR_9600, 7, EVENPARITY, ONESTOPBIT}, {CBR_9600, 7, ODDPARITY, TWOSTOPBITS},
      {CBR_4800, 8, NOPARITY, ONESTOPBIT},   {CBR_2400, 7, EVENPARITY, TWOSTOPBITS},
      {CBR_1200, 8, NOPARITY, ONESTOPBIT},
  };
}

Combination QuickCombination() { return {CBR_9600, 8, NOPARITY, ONESTOPBIT}; }

std::optional<Combination> ParseCombination(const std::string& text) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const std::string speed = text.substr(0, colon);
  const std::string format = text.substr(colon + 1);
  Combination combination;
  if (speed == "1200") combination.baud = CBR_1200;
  else if (speed == "2400") combination.baud = CBR_2400;
  else if (speed == "4800") combination.baud = CBR_4800;
  else if (speed == "9600") combination.baud = CBR_9600;
  else return std::nullopt;
  // Checked before format[0] to format[2] are read; nothing is trimmed, so a stray space refuses
  // the text.
  if (format.size() != 3) return std::nullopt;
  if (format[0] != '7' && format[0] != '8') return std::nullopt;
  combination.data = static_cast<BYTE>(format[0] - '0');
  // The cast matters: toupper is undefined for a negative char, which a byte of accented text can
  // be.
  switch (std::toupper(static_cast<unsigned char>(format[1]))) {
    case 'N': combination.parity = NOPARITY; break;
    case 'E':
    case 'P': combination.parity = EVENPARITY; break;
    case 'O':
    case 'I': combination.parity = ODDPARITY; break;
    default: return std::nullopt;
  }
  if (format[2] == '1') combination.stop = ONESTOPBIT;
  else if (format[2] == '2') combination.stop = TWOSTOPBITS;
  else return std::nullopt;
  return combination;
}
