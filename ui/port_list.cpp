#include "ui/port_list.h"

#include <optional>

#include "port_map/port_words.h"
#include "port_map/ports_given.h"
#include "port_map/records_words.h"

void ResolvePortList(TComboBox& list) {
  // The window stays served while another run of ours resolves.
  const PortsResolved resolved = ResolvePorts([] { Application->ProcessMessages(); });
  if (!resolved.set_aside.empty())
    Application->ShowMessage(AnsiString::FromUtf8Lossy(SetAsideText(resolved.set_aside)));
  if (resolved.records_error != ERROR_SUCCESS)
    Application->ShowMessage(AnsiString::FromUtf8Lossy(RecordsRefusedText(resolved.records_error)));
  for (int i = 0; i < list.Items().Count(); ++i) {
    // Only a port name ("COM1") says anything here.
    if (const std::optional<unsigned> number = win32::PortNumber(list.Items()[i].c_str()))
      list.SetItemHint(i, AnsiString::FromUtf8Lossy(PortHint(*number, resolved)));
  }
}
