#include "ui/spoken_results.h"

#include <string>

namespace {

AnsiString Characters(long long count) {
  return IntToStr(count) + (count > 1 ? " caractères"_ansi : " caractère"_ansi);
}

// The words of each setting are its row's in the tables of the settings;
// a code that no row holds is said as a number.
AnsiString ParityWords(BYTE parity) {
  if (const ParityChoice* row = ParityOf(parity)) return AnsiString::FromUtf8(row->spoken);
  return "parité "_ansi + IntToStr(parity);
}

AnsiString StopBitsWords(BYTE stops) {
  if (const StopBitsChoice* row = StopBitsOf(stops)) return AnsiString::FromUtf8(row->spoken);
  return "bits de stop "_ansi + IntToStr(stops);
}

AnsiString FlowWords(const FlowControl* flow) {
  if (flow != nullptr) return AnsiString::FromUtf8(flow->spoken);
  return "contrôle de flux inchangé"_ansi;
}

// Control bytes are shown as they came but read as a pause: a screen
// reader drops the character before a CR that ends its text.
AnsiString Speakable(const AnsiString& text) {
  std::string bytes = text.Bytes();
  for (char& byte : bytes) {
    // Where char is signed, an accented byte such as 0xE9 is negative and would pass for a control
    // byte without this cast.
    const auto value = static_cast<unsigned char>(byte);
    if (value < 0x20 || value == 0x7F) byte = ' ';
  }
  // "AB\r" has become "AB " and ends as "AB". If only blanks remain, npos + 1 is 0 and the whole
  // text goes.
  bytes.erase(bytes.find_last_not_of(' ') + 1);
  return AnsiString(bytes.data(), bytes.size());
}

}  // namespace

AnsiString PortOpenedWords(const char* port, const DCB& dcb, const FlowControl* flow) {
  return AnsiString(port) + " ouvert : "_ansi + IntToStr(dcb.BaudRate) + " bauds, " + ParityWords(dcb.Parity) + ", " +
         IntToStr(dcb.ByteSize) + " bits de données, "_ansi + StopBitsWords(dcb.StopBits) + ", " + FlowWords(flow) +
         ".";
}

AnsiString FrameSentWords(const AnsiString& text) {
  if (text.IsEmpty()) return "Trame émise : le retour chariot seul."_ansi;
  // The count is that of the original text, including trailing blanks that Speakable drops.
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
