/*
 * Turns the counts of line errors into French text: first a sentence listing the kinds that
 * occurred, then a line for each likely cause. The counts are only read, and nothing is kept
 * between calls.
 */
#include "exchange/line_errors.h"

#include <vector>

namespace {

// Plural from 2 up; the callers below leave out zero counts.
std::string Counted(DWORD count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count > 1 ? many : one);
}

}  // namespace

bool AnyLineError(const win32::LineErrorCounts& counts) {
  return counts.frame + counts.parity + counts.overrun + counts.rx_over + counts.breaks != 0;
}

std::string LineErrorWords(const win32::LineErrorCounts& counts) {
  if (!AnyLineError(counts)) return "";
  std::vector<std::string> found;
  if (counts.frame != 0) found.push_back(Counted(counts.frame, "erreur de trame", "erreurs de trame"));
  if (counts.parity != 0) found.push_back(Counted(counts.parity, "erreur de parité", "erreurs de parité"));
  if (counts.overrun != 0) found.push_back(Counted(counts.overrun, "débordement de l'UART", "débordements de l'UART"));
  if (counts.rx_over != 0)
    found.push_back(
        Counted(counts.rx_over, "débordement du tampon de réception", "débordements du tampon de réception"));
  if (counts.breaks != 0) found.push_back(Counted(counts.breaks, "break", "breaks"));

  std::string words = "Erreurs de ligne pendant la réception : ";
  // The comma goes before each item but the first: 2 frame errors and 1 break give "2 erreurs de
  // trame, 1 break".
  for (size_t i = 0; i < found.size(); ++i) words += (i == 0 ? "" : ", ") + found[i];
  words += ".";
  // Frame and parity errors share one explanation, so both together still add a single line; so do
  // the two kinds of overflow below.
  if (counts.frame != 0 || counts.parity != 0)
    words +=
        "\nTrame ou parité : le correspondant émet sans doute à une autre vitesse ou dans un autre format (bits de "
        "données, parité, bits de stop).";
  if (counts.overrun != 0 || counts.rx_over != 0)
    words += "\nDébordement : des octets ont été perdus (pas de contrôle de flux, ou machine trop occupée).";
  if (counts.breaks != 0)
    words +=
        "\nBreak : la ligne est tenue à l'état d'espace (câble coupé, correspondant éteint, ou fils d'émission et de "
        "réception croisés).";
  return words;
}
