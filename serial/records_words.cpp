/*
 * Joins the records file's path and the system's reason for the error into one French sentence.
 */
#include "serial/records_words.h"

#include "serial/outside_text.h"
#include "serial/port_words.h"
#include "serial/ports_given.h"

std::string RecordsRefusedText(DWORD error) {
  // The reason brings its own leading space and brackets, or is empty, so none are added here.
  return "Impossible de tenir à jour " + OutsideText(GivenPortsFile()) + SystemReasonText(error) +
         " : aucun adaptateur ne reçoit de port de lui-même tant que ce fichier ne peut être lu et écrit.";
}
