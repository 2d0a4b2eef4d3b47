/*
 * Builds the French texts for a failed reception or a refused, failed or partial send. The
 * functions only compose strings: the click handlers choose one and show it. Literals with accents
 * carry the _ansi suffix, plain ASCII ones do without.
 */
#include "ui/exchange_messages.h"

#include "ui/port_messages.h"

namespace {
// Continues a sentence, hence the leading space: the port and device come before it, the system's
// reason after.
AnsiString Gone() {
  return " ne répond plus (câble ou adaptateur débranché ?). Rebranchez-le, puis cliquez sur le bouton « OK » de la "
         "fenêtre pour rouvrir le port."_ansi;
}
}  // namespace

AnsiString ReceptionFailureMessage(const char* port, HANDLE opened, DWORD error) {
  return "Réception interrompue : "_ansi + PortAndOpenedDevice(port, opened) + Gone() + SystemReason(error);
}

// The code point is padded to four hex digits: 0x3A9 reads U+03A9, while 0x1F600 keeps its five.
AnsiString UnsendableCharacterMessage(const EEncodingError& error) {
  return "Rien n'a été envoyé : le caractère n° "_ansi + IntToStr(error.Position) + " (U+" +
         IntToHex(error.CodePoint(), 4) +
         ") ne peut pas passer sur la ligne, qui ne transmet que les caractères de l'alphabet "
         "occidental (page de code 1252)."_ansi;
}

AnsiString NulCharacterMessage(int position) {
  return "Rien n'a été envoyé : le caractère n° "_ansi + IntToStr(position) +
         " est un caractère nul (NUL, U+0000), qui mettrait fin à la trame avant la fin du texte. Retirez-le, "
         "puis envoyez."_ansi;
}

AnsiString TextTooLongMessage(int length, int limit) {
  return "Rien n'a été envoyé : le texte compte "_ansi + IntToStr(length) + " caractères, une trame en prend "_ansi +
         IntToStr(limit) + " au plus.";
}

AnsiString SettingsNotAppliedMessage() {
  return "Rien n'a été envoyé : les réglages ont changé. Cliquez sur le bouton « OK » de la fenêtre pour les "
         "appliquer, puis envoyez."_ansi;
}

AnsiString SendFailureMessage(const char* port, HANDLE opened, DWORD error) {
  return "Envoi impossible : " + PortAndOpenedDevice(port, opened) + Gone() + SystemReason(error);
}

// Agreement follows the bytes written, and French keeps the singular for 0: "0 octet sur 40 est
// parti", "12 octets sur 40 sont partis". The bound is cut to whole seconds, so 2500 ms reads 2 s.
AnsiString SendCutShortMessage(const char* port, HANDLE opened, DWORD written, DWORD length, DWORD bound_ms) {
  return "Envoi incomplet sur " + PortAndOpenedDevice(port, opened) + " : " + IntToStr(written) + " octet" +
         (written > 1 ? "s" : "") + " sur " + IntToStr(length) + (written > 1 ? " sont partis" : " est parti") +
         ". Le correspondant a retenu la ligne (XOFF) plus de " + IntToStr(bound_ms / 1000) + " s.";
}
