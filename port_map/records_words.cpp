/*
 * Builds the French sentences about records that cannot be kept and entries another account left;
 * paths and account names pass through OutsideText before being joined in.
 */
#include "port_map/records_words.h"

#include "shown_text/outside_text.h"
#include "port_map/port_words.h"
#include "port_map/ports_given.h"

std::string RecordsRefusedText(DWORD error) {
  // SystemReasonText brings its own leading space and brackets, or nothing, so the sentence reads
  // on either way.
  return "Impossible de tenir à jour " + OutsideText(GivenPortsFile()) + SystemReasonText(error) +
         " : aucun adaptateur ne reçoit de port de lui-même tant que ce fichier ne peut être lu et écrit.";
}

std::string SetAsideText(const std::vector<win32::SetAsideEntry>& set_aside) {
  std::string text;
  for (const win32::SetAsideEntry& entry : set_aside) {
    if (!text.empty()) text += "\n";
    text += OutsideText(entry.path) + " appartient au compte " + OutsideText(entry.owner) +
            ", pas au vôtre : il n'est ni suivi ni attendu";
    // An empty moved_to means the entry is still in place.
    text += entry.moved_to.empty() ? ", mais n'a pas pu être mis de côté : demandez à l'administrateur de le retirer."
                                   : ", et a été mis de côté dans " + OutsideText(entry.moved_to) + ".";
  }
  return text;
}
