/*
 * Builds the operator's French messages for an exchange that was refused, failed or was cut short.
 * The functions only return text; showing it is left to the caller. Those about a port name it
 * with its opened device through PortAndOpenedDevice, and the two for a lost device share kGone
 * before the system's reason for the error code.
 */
#include "exchange/exchange_messages.h"

#include <cstdio>

#include "serial/port_messages.h"

namespace {
// The code point of the first character of a UTF-8 text, as "U+XXXX".
AnsiString CodePoint(const std::string& utf8) {
  // Unsigned, so that bytes from 0x80 up compare as such. An empty text reads its terminator and
  // gives U+0000.
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.c_str());
  unsigned long point = 0;
  int more = 0;
  if (s[0] < 0x80) point = s[0];
  else if ((s[0] & 0xE0) == 0xC0) point = s[0] & 0x1F, more = 1;
  else if ((s[0] & 0xF0) == 0xE0) point = s[0] & 0x0F, more = 2;
  else point = s[0] & 0x07, more = 3;
  // Each continuation byte adds six bits: E2 82 AC starts at 2, becomes 0x82, then 0x20AC, shown
  // as "U+20AC". A sequence cut short stops at the terminator, which is no continuation byte.
  for (int i = 1; i <= more && (s[i] & 0xC0) == 0x80; ++i) point = (point << 6) | (s[i] & 0x3F);
  char text[16];
  // Four digits at least, more when needed: 0xE9 gives "U+00E9", 0x1F600 gives "U+1F600".
  std::snprintf(text, sizeof text, "U+%04lX", point);
  return AnsiString(text);
}

AnsiString Decimal(unsigned long value) { return AnsiString(std::to_string(value)); }

// Begins with a space because it follows the device's name directly.
const char kGone[] =
    " ne répond plus (câble ou adaptateur débranché ?). Rebranchez-le, puis cliquez sur le bouton « OK » de la "
    "fenêtre pour rouvrir le port.";
}  // namespace

AnsiString ReceptionFailureMessage(const char* port, HANDLE opened, DWORD error) {
  return "Réception interrompue : " + PortAndOpenedDevice(port, opened) +
         kGone +
         SystemReason(error);
}

AnsiString UnsendableCharacterMessage(const EEncodingError& error) {
  return "Rien n'a été envoyé : le caractère n° " + Decimal(static_cast<unsigned long>(error.Position)) + " (" +
         CodePoint(error.Character) +
         ") ne peut pas passer sur la ligne, qui ne transmet que les caractères de l'alphabet "
         "occidental (page de code 1252).";
}

AnsiString NulCharacterMessage(int position) {
  return "Rien n'a été envoyé : le caractère n° " + Decimal(static_cast<unsigned long>(position)) +
         " est un caractère nul (NUL, U+0000), qui mettrait fin à la trame avant la fin du texte. Retirez-le, "
         "puis envoyez.";
}

AnsiString TextTooLongMessage(int length, int limit) {
  return "Rien n'a été envoyé : le texte compte " + Decimal(static_cast<unsigned long>(length)) +
         " caractères, une trame en prend " + Decimal(static_cast<unsigned long>(limit)) + " au plus.";
}

AnsiString SettingsNotAppliedMessage() {
  return "Rien n'a été envoyé : les réglages ont changé. Cliquez sur le bouton « OK » de la fenêtre pour les "
         "appliquer, puis envoyez.";
}

AnsiString SendFailureMessage(const char* port, HANDLE opened, DWORD error) {
  return "Envoi impossible : " + PortAndOpenedDevice(port, opened) +
         kGone +
         SystemReason(error);
}

AnsiString SendCutShortMessage(const char* port, HANDLE opened, DWORD written, DWORD length, DWORD bound_ms) {
  // Noun and verb follow the count sent, singular for 0 and 1: "1 octet sur 4 est parti". The
  // bound is cut to whole seconds, 5000 giving 5.
  return "Envoi incomplet sur " + PortAndOpenedDevice(port, opened) + " : " + Decimal(written) + " octet" +
         (written > 1 ? "s" : "") + " sur " + Decimal(length) + (written > 1 ? " sont partis" : " est parti") +
         ". Le correspondant a retenu la ligne (XOFF) plus de " + Decimal(bound_ms / 1000) + " s.";
}
