// testrs232-ports: the port map of TestRS232, seen and changed from a
// terminal.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "about/program_about.h"
#include "devices/devices.h"
#include "win32/win32.h"
#include "ports/ports_command.h"
#include "shown_text/outside_text.h"
#include "port_map/program_name.h"

namespace {

// Complains on stderr, which leaves stdout to results, and returns the exit code that main hands
// straight back.
int Usage(const std::string& problem) {
  std::cerr << "testrs232-ports : " << problem << "\n"
            << "Voir « testrs232-ports --help ».\n";
  return kUsage;
}

// A port name as the window's layer takes it ("COM1", any case).
std::optional<unsigned> PortArgument(const std::string& name) { return win32::PortNumber(name.c_str()); }

// "ttyUSB0" is /dev/ttyUSB0; any other (a by-id name above all) is kept
// as given.
std::string DeviceArgument(const std::string& device) {
  // A slash anywhere counts, so ./ttyUSB0 passes unchanged, while a by-id name typed without its
  // folder gets /dev/ in front.
  return device.find('/') == std::string::npos ? "/dev/" + device : device;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before any use of the port map, whose folder is derived from this name.
  win32::SetProgramName(kProgramName);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.empty()) return ListPorts(std::cout, std::cerr);
  if (arguments[0] == "--help" || arguments[0] == "-h") {
    if (arguments.size() != 1) return Usage("--help ne prend rien d'autre.");
    ShowHelp(std::cout);
    return kDone;
  }
  if (arguments[0] == "--version") {
    if (arguments.size() != 1) return Usage("--version ne prend rien d'autre.");
    std::cout << VersionText("testrs232-ports");
    return kDone;
  }
  if (arguments[0] == "--reset") {
    if (arguments.size() != 2) return Usage("--reset prend un port, par exemple : testrs232-ports --reset COM1");
    const std::optional<unsigned> number = PortArgument(arguments[1]);
    if (!number) return Usage("« " + OutsideText(arguments[1]) + " » n'est pas un port (COM1, COM2, …).");
    return ResetPort(*number, std::cout, std::cerr);
  }
  // The known options have returned by now, so a leading dash here is an unknown one. Testing it
  // before the count lets a lone --foo be reported as such, not as a missing device. An empty
  // first argument compares unequal and goes on to the checks below.
  if (arguments[0].compare(0, 1, "-") == 0) return Usage("option inconnue : " + OutsideText(arguments[0]));
  if (arguments.size() != 2)
    return Usage("il faut un port et un périphérique, par exemple : testrs232-ports COM1 /dev/ttyUSB0");
  // No check against kLastPort: a port beyond those the window offers, such as COM7, can still be
  // mapped by hand.
  const std::optional<unsigned> number = PortArgument(arguments[0]);
  if (!number) return Usage("« " + OutsideText(arguments[0]) + " » n'est pas un port (COM1, COM2, …).");
  // Checked before DeviceArgument, which would turn an empty text into "/dev/".
  if (arguments[1].empty()) return Usage("le périphérique est vide.");
  return MapPortTo(*number, DeviceArgument(arguments[1]), std::cout, std::cerr);
}
