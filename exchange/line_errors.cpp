/*
 * Turns the counts of a reception's line errors into French text for the operator. One table ties
 * each error flag to its singular, its plural and a likely cause, and the sentence is built by
 * walking win32::kLineErrorKinds and looking each flag up there. Kinds may share a cause, which is
 * then given once.
 */
#include "exchange/line_errors.h"

#include <vector>

namespace {

const char kFormat[] =
    "Trame ou parité : le correspondant émet sans doute à une autre vitesse ou dans un autre format (bits de "
    "données, parité, bits de stop).";
const char kLost[] = "Débordement : des octets ont été perdus (pas de contrôle de flux, ou machine trop occupée).";
const char kBreak[] =
    "Break : la ligne est tenue à l'état d'espace (câble coupé, correspondant éteint, ou fils d'émission et de "
    "réception croisés).";

const LineErrorKindWords kWords[] = {
    {CE_FRAME, "erreur de trame", "erreurs de trame", kFormat},
    {CE_RXPARITY, "erreur de parité", "erreurs de parité", kFormat},
    {CE_OVERRUN, "débordement de l'UART", "débordements de l'UART", kLost},
    {CE_RXOVER, "débordement du tampon de réception", "débordements du tampon de réception", kLost},
    {CE_BREAK, "break", "breaks", kBreak},
};

}  // namespace

// Returns null for a flag the table lacks; LineErrorWords then leaves that kind out.
const LineErrorKindWords* WordsOfLineError(DWORD flag) {
  for (const LineErrorKindWords& words : kWords)
    if (words.flag == flag) return &words;
  return nullptr;
}

bool AnyLineError(const win32::LineErrorCounts& counts) {
  for (const win32::LineErrorKind& kind : win32::kLineErrorKinds)
    if (counts.*kind.count != 0) return true;
  return false;
}

std::string LineErrorWords(const win32::LineErrorCounts& counts) {
  if (!AnyLineError(counts)) return "";
  std::string words = "Erreurs de ligne pendant la réception : ";
  std::vector<const char*> causes;
  const char* separator = "";
  for (const win32::LineErrorKind& kind : win32::kLineErrorKinds) {
    const DWORD count = counts.*kind.count;
    const LineErrorKindWords* said = WordsOfLineError(kind.flag);
    if (count == 0 || said == nullptr) continue;
    words += separator + std::to_string(count) + " " + (count > 1 ? said->many : said->one);
    separator = ", ";
    bool known = false;
    // Compares addresses, not text, which works because kinds with the same cause point to the
    // same array. Two framing errors and one parity error give "2 erreurs de trame" and "1 erreur
    // de parité", then kFormat once.
    for (const char* cause : causes) known = known || cause == said->cause;
    if (!known) causes.push_back(said->cause);
  }
  words += ".";
  for (const char* cause : causes) words += std::string("\n") + cause;
  return words;
}
