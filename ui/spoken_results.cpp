#include "ui/spoken_results.h"

#include <string>

namespace {

AnsiString Characters(long long count) {
  return IntToStr(count) + (count > 1 ? " caractères"_ansi : " caractère"_ansi);
}

AnsiString ParityWords(BYTE parity) {
  switch (parity) {
    case NOPARITY: return "sans parité"_ansi;
    case ODDPARITY: return "parité impaire"_ansi;
    case EVENPARITY: return "parité paire"_ansi;
    default: return "parité "_ansi + IntToStr(parity);
  }
}

AnsiString StopBitsWords(BYTE stops) {
  switch (stops) {
    case ONESTOPBIT: return "1 bit de stop";
    case ONE5STOPBITS: return "1,5 bit de stop";
    default: return "2 bits de stop";
  }
}

AnsiString FlowWords(int index) {
  switch (index) {
    case 0: return "sans contrôle de flux"_ansi;
    case 1: return "contrôle de flux RTS/CTS et DTR/DSR"_ansi;
    case 2: return "contrôle de flux XON/XOFF"_ansi;
    default: return "contrôle de flux inchangé"_ansi;
  }
}

// Control bytes are shown as they came but read as a pause: a screen
// reader drops the character before a CR that ends its text.
AnsiString Speakable(const AnsiString& text) {
  std::string bytes = text.Bytes();
  for (char& byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    if (value < 0x20 || value == 0x7F) byte = ' ';
  }
  bytes.erase(bytes.find_last_not_of(' ') + 1);
  return AnsiString(bytes.data(), bytes.size());
}

}  // namespace

AnsiString PortOpenedWords(const char* port, const DCB& dcb, int flow_index) {
  return AnsiString(port) + " ouvert : "_ansi + IntToStr(dcb.BaudRate) + " bauds, " + ParityWords(dcb.Parity) + ", " +
         IntToStr(dcb.ByteSize) + " bits de données, "_ansi + StopBitsWords(dcb.StopBits) + ", " +
         FlowWords(flow_index) + ".";
}

AnsiString FrameSentWords(const AnsiString& text) {
  if (text.IsEmpty()) return "Trame émise : le retour chariot seul."_ansi;
  return "Trame émise : "_ansi + Speakable(text) + ", " + Characters(text.Length()) + " et le retour chariot.";
}

AnsiString FrameReceivedWords(const AnsiString& shown, DWORD count) {
  if (count == 0) return shown + " 0 caractère lu."_ansi;
  // The box shows the frame up to its first zero byte.
  if (shown.IsEmpty())
    return "Trame reçue : le champ n'affiche rien, la trame commence par un octet nul, "_ansi + Characters(count) +
           (count > 1 ? " lus." : " lu.");
  return "Trame reçue : "_ansi + Speakable(shown) + ", " + Characters(count) + (count > 1 ? " lus." : " lu.");
}

AnsiString InitialisationWithdrawnWords() {
  return "Initialisation annulée : RECEPTEUR et EMETTEUR grisés jusqu'au prochain OK."_ansi;
}
