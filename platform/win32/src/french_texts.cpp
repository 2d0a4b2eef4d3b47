/*
 * Turns a failure into a fixed French sentence through two switches, one keyed by errno and one by
 * error code. The same failure can be worded by either: the errno text names the precise cause,
 * the code text covers all that was folded into that code. Both hand out string literals, so
 * nothing is allocated, freed or locked, and a value without a case gives nullptr, which the
 * caller must expect.
 */
#include "french_texts.h"

#include <cerrno>

namespace win32 {

// Zero has no case and gives nullptr; FailWithCode records 0 as the errno behind a code, so such a
// failure finds no text here.
const char* FrenchErrnoText(int errno_value) {
  switch (errno_value) {
    case EPERM: return "Opération non permise";
    case ENOENT: return "Aucun fichier ou dossier de ce nom";
    case ESRCH: return "Aucun processus de ce numéro";
    case EINTR: return "Appel système interrompu";
    case EIO: return "Erreur d'entrée-sortie";
    case ENXIO: return "Aucun périphérique à cette adresse";
    case EBADF: return "Descripteur de fichier incorrect";
    // Also answers for EWOULDBLOCK, the same number on Linux; a case of its own would be a
    // duplicate label and not compile.
    case EAGAIN: return "Ressource temporairement indisponible";
    case ENOMEM: return "Mémoire insuffisante";
    case EACCES: return "Permission refusée";
    case EBUSY: return "Périphérique ou ressource occupé";
    case EEXIST: return "Le fichier existe déjà";
    case EXDEV: return "Lien entre deux systèmes de fichiers impossible";
    case ENODEV: return "Aucun périphérique de ce type";
    case ENOTDIR: return "N'est pas un dossier";
    case EISDIR: return "Est un dossier";
    case EINVAL: return "Argument invalide";
    case ENFILE: return "Trop de fichiers ouverts sur le système";
    case EMFILE: return "Trop de fichiers ouverts";
    case ENOTTY: return "Opération inadaptée à ce périphérique";
    case ENOSPC: return "Plus de place sur le périphérique";
    case EROFS: return "Système de fichiers en lecture seule";
    case EPIPE: return "Tube rompu";
    case ERANGE: return "Résultat hors limites";
    case ENAMETOOLONG: return "Nom de fichier trop long";
    case ENOLCK: return "Aucun verrou disponible";
    case ENOSYS: return "Fonction non disponible";
    case ENOTEMPTY: return "Dossier non vide";
    case ELOOP: return "Trop de niveaux de liens symboliques";
    case EOVERFLOW: return "Valeur trop grande pour son type";
    case ENOTSUP: return "Opération non prise en charge";
    case ESHUTDOWN: return "Liaison arrêtée";
    case ETIMEDOUT: return "Délai d'attente dépassé";
    case EDQUOT: return "Quota de disque dépassé";
    default: return nullptr;
  }
}

const char* FrenchCodeText(DWORD code) {
  switch (code) {
    case ERROR_SUCCESS: return "Opération réussie";
    case ERROR_INVALID_FUNCTION: return "Le périphérique ne prend pas cette demande en charge";
    // Worded broadly because ENOENT, ENXIO, ENODEV and, while opening, EIO all become this code.
    case ERROR_FILE_NOT_FOUND: return "Aucun port ni périphérique de ce nom";
    case ERROR_ACCESS_DENIED: return "Permission refusée";
    case ERROR_INVALID_HANDLE: return "Ce n'est pas un port ouvert";
    case ERROR_BAD_UNIT: return "Le périphérique a disparu";
    // ErrorCodeForErrno falls back to this code for an errno outside its table, such as ENOSPC,
    // whose own text says more.
    case ERROR_GEN_FAILURE: return "Échec d'entrée-sortie";
    case ERROR_SHARING_VIOLATION: return "Le port est utilisé par un autre programme";
    case ERROR_NOT_SUPPORTED: return "Ce n'est pas un port série";
    case ERROR_FILE_EXISTS: return "Le fichier existe déjà";
    case ERROR_ALREADY_EXISTS: return "Changé entre-temps par un autre programme";
    case ERROR_INVALID_PARAMETER: return "Argument invalide";
    case ERROR_INSUFFICIENT_BUFFER: return "Tampon trop petit";
    case ERROR_CANT_RESOLVE_FILENAME: return "Trop de niveaux de liens symboliques";
    // CheckSerialDevice records this through FailWithCode; no row of the errno table yields it.
    case ERROR_DEVICE_IN_USE: return "Le périphérique est la console du système";
    case ERROR_OPERATION_ABORTED: return "L'attente a pris fin avec la fermeture du port";
    default: return nullptr;
  }
}

}  // namespace win32
