/*
 * Writes received bytes as hexadecimal pairs with their count, or says why there are none.
 */
#include "exchange/frame_bytes.h"

std::string FrameBytesHint(const unsigned char* bytes, DWORD count, bool interrupted) {
  if (count == 0)
    return interrupted ? "Aucun octet reçu : la réception a été interrompue."
                       : "Aucun octet reçu avant la fin de l'attente (5 s).";
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hint;
  // Three characters a byte, and some room for the count.
  hint.reserve(count * 3 + 16);
  for (DWORD i = 0; i < count; ++i) {
    if (i != 0) hint += ' ';
    // High half first: 0x4D gives '4', then 'D'.
    hint += kDigits[bytes[i] >> 4];
    hint += kDigits[bytes[i] & 0x0f];
  }
  return hint + " — " + std::to_string(count) + (count > 1 ? " octets" : " octet");
}

std::string NoFrameYetHint() { return "Aucune trame reçue pour l'instant."; }
