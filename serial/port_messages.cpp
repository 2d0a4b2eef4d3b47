/*
 * Composes the messages shown when a port cannot be opened or configured. Each joins the port and
 * the device behind it, a French explanation and the system's own text in brackets. A part that
 * cannot be found is left out, so a failed lookup shortens the message rather than preventing it.
 * The error code is passed in by the caller, because the lookups made here can change the last
 * error.
 */
#include "serial/port_messages.h"

namespace {
// Where the port map lives, as the operator would look for it.
#define PORT_MAP_FOLDER "le dossier testrs232/ports de votre configuration (~/.config par défaut)"

// Returns literals, so there is nothing to free; an error without its own case gets the general
// wording.
const char* OpenReason(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return "aucun périphérique n'existe à cet emplacement. Vérifiez le câble ou l'adaptateur USB, "
             "ou le lien du port dans " PORT_MAP_FOLDER ".";
    case ERROR_ACCESS_DENIED:
      return "accès refusé. Pour utiliser les ports série, ajoutez votre compte au groupe « dialout » "
             "(sudo adduser $USER dialout), puis fermez et rouvrez votre session.";
    case ERROR_SHARING_VIOLATION:
      return "le port est déjà utilisé par un autre programme. Quittez ce programme, puis cliquez de nouveau sur "
             "le bouton « OK » de la fenêtre.";
    case ERROR_NOT_SUPPORTED:
      return "ce périphérique n'est pas un port série.";
    case ERROR_DEVICE_IN_USE:
      return "ce port série est la console du système, qui y écrit ses messages ; il n'est pas ouvert. "
             "Choisissez un autre port, ou retirez-le de la console du système.";
    case ERROR_CANT_RESOLVE_FILENAME:
      return "le lien du port forme une boucle ; corrigez-le dans " PORT_MAP_FOLDER ".";
    default:
      return "erreur du système.";
  }
}
}  // namespace

// Paths and the system's texts are UTF-8, shown whatever they hold.
AnsiString PortAndDevice(const char* port) {
  char device[4096];
  if (QueryDosDeviceA(port, device, sizeof device) == 0) return AnsiString(port);
  return AnsiString(port) + " (" + AnsiString::FromUtf8Lossy(device) + ")";
}

// Asks the handle rather than the port's name, since the name may lead to another device by now.
AnsiString PortAndOpenedDevice(const char* port, HANDLE opened) {
  char device[4096];
  const DWORD length = GetFinalPathNameByHandleA(opened, device, sizeof device, 0);
  // A length of at least the buffer's size means that the path did not fit and the buffer is not
  // usable; the device is then looked up by name.
  if (length == 0 || length >= sizeof device) return PortAndDevice(port);
  return AnsiString(port) + " (" + AnsiString::FromUtf8Lossy(device) + ")";
}

AnsiString SystemReason(DWORD error) {
  // No arguments are passed, so FORMAT_MESSAGE_IGNORE_INSERTS is needed: a system text may hold a
  // placeholder such as %1.
  char text[512];
  if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                     sizeof text, nullptr) == 0)
    return AnsiString();
  return " [" + AnsiString::FromUtf8Lossy(text) + "]";
}

AnsiString OpenFailureMessage(const char* port, DWORD error) {
  return "Impossible d'ouvrir " + PortAndDevice(port) + " : " + OpenReason(error) + SystemReason(error);
}

AnsiString SetupFailureMessage(const char* port, DWORD error) {
  return "Impossible de configurer " + PortAndDevice(port) +
         " : le périphérique refuse ces réglages. Le port n'est pas utilisé." + SystemReason(error);
}
