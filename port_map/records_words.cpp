#include "port_map/records_words.h"

#include "shown_text/outside_text.h"
#include "port_map/port_words.h"
#include "port_map/ports_given.h"

std::string RecordsRefusedText(DWORD error) {
  return "Impossible de tenir à jour " + OutsideText(GivenPortsFile()) + SystemReasonText(error) +
         " : aucun adaptateur ne reçoit de port de lui-même tant que ce fichier ne peut être lu et écrit.";
}
