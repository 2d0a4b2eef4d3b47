/*
 * Resolves the ports once, then uses that single result to give each list item that names a known
 * device a hint about where it leads.
 */
#include "serial/port_list.h"

#include <string>

#include "serial/port_words.h"
#include "serial/ports_given.h"
#include "ui/TestRS.h"

void ResolvePortList(TTestRS232& form) {
  const PortsResolved resolved = ResolvePorts();
  TComboBox& list = *form.Conf_com;
  for (int i = 0; i < list.Items().Count(); ++i) {
    char device[4096];
    const char* port = list.Items()[i].c_str();
    // Only a port name ("COM1") says anything here.
    if (QueryDosDeviceA(port, device, sizeof device) == 0) continue;
    // Skips the three letters of "COM": "COM3" gives 3.
    const unsigned number = static_cast<unsigned>(std::stoul(std::string(port + 3)));
    list.SetItemHint(i, AnsiString::FromUtf8Lossy(PortHint(number, resolved)));
  }
}
