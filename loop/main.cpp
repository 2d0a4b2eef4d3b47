// testrs232-loop: a serial port and its cable proved through a loopback
// plug or the UART's internal loop, from a terminal.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "about/program_about.h"
#include "loop/combinations.h"
#include "loop/interruption.h"
#include "loop/loop_command.h"
#include "port_map/program_name.h"
#include "shown_text/outside_text.h"
#include "devices/devices.h"
#include "win32/win32.h"

namespace {

// Gives back the exit status, so that main can refuse an argument in a single return.
int Usage(const std::string& problem) {
  std::cerr << "testrs232-loop : " << problem << "\n"
            << "Voir « testrs232-loop --help ».\n";
  return kCouldNotTest;
}

// A port of the map as given; "ttyUSB0" is /dev/ttyUSB0; a relative path
// is taken from here.
std::string PortArgument(const std::string& port) {
  // front() needs a port that is not empty; main refuses an empty argument before calling this. A
  // result is never empty either, which lets main use run.port to tell whether a port was given.
  if (win32::PortNumber(port.c_str()) || port.front() == '/') return port;
  if (port.find('/') == std::string::npos) return "/dev/" + port;
  char here[4096];
  // With /home as the current directory, "links/tty" becomes "/home/links/tty". If the directory
  // cannot be read, the path stays relative.
  return getcwd(here, sizeof here) != nullptr ? std::string(here) + "/" + port : port;
}

}  // namespace

int main(int argc, char** argv) {
  win32::SetProgramName(kProgramName);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  // Help and version are recognised only as the first and sole argument; after a port, --help is
  // refused as an unknown option.
  if (!arguments.empty() && (arguments[0] == "--help" || arguments[0] == "-h")) {
    if (arguments.size() != 1) return Usage("--help ne prend rien d'autre.");
    ShowHelp(std::cout);
    return kAllHeld;
  }
  if (!arguments.empty() && arguments[0] == "--version") {
    if (arguments.size() != 1) return Usage("--version ne prend rien d'autre.");
    std::cout << VersionText("testrs232-loop");
    return kAllHeld;
  }

  LoopRun run;
  bool quick = false, only = false;
  // An index rather than a range loop, because --only takes the next argument as its value and
  // steps over it.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--internal") {
      run.internal = true;
    } else if (argument == "--quick") {
      quick = true;
    } else if (argument == "--only" || argument.compare(0, 7, "--only=") == 0) {
      std::string value;
      if (argument == "--only") {
        if (i + 1 == arguments.size()) return Usage("--only prend une combinaison, par exemple : --only 2400:7E2");
        value = arguments[++i];
      } else {
        value = argument.substr(7);
      }
      // Parsed before the check for a second --only, so a malformed second value is reported for
      // its format.
      const std::optional<Combination> combination = ParseCombination(value);
      if (!combination)
        return Usage("« " + OutsideText(value) +
                     " » n'est pas une combinaison : VITESSE:FORMAT, la vitesse 1200, 2400, 4800 ou 9600, le format "
                     "7 ou 8 bits, la parité N, E ou O, 1 ou 2 bits de stop (par exemple 2400:7E2).");
      if (only) return Usage("--only ne se donne qu'une fois.");
      only = true;
      run.combinations = {*combination};
    } else if (argument.compare(0, 1, "-") == 0 && argument.size() > 1) {
      // A lone "-" is not an option here: it goes on to be taken as a port name.
      return Usage("option inconnue : " + OutsideText(argument));
    } else if (!run.port.empty()) {
      return Usage("un seul port à la fois.");
    } else if (argument.empty()) {
      return Usage("le port est vide.");
    } else {
      run.port = PortArgument(argument);
    }
  }
  if (run.port.empty()) return Usage("il faut un port, par exemple : testrs232-loop COM1");
  if (quick && only) return Usage("--quick et --only ne vont pas ensemble.");
  if (quick) run.combinations = {QuickCombination()};
  // With this, exactly one of --only, --quick and the default set has filled the list, and RunLoop
  // can count on a first combination.
  if (!only && !quick) run.combinations = DefaultCombinations();
  // Looks at stderr, where the progress goes: the table can be piped away while progress still
  // shows, and a redirected stderr gets no escape sequences.
  run.progress = isatty(STDERR_FILENO) != 0;

  // Before the port is opened: a signal caught from here on raises the flag instead of ending the
  // program with the port's settings changed.
  CatchInterruptions();
  const int status = RunLoop(run, std::cout, std::cerr);
  // RunLoop has returned, so its HeldPort has already been destroyed. An interruption overrides
  // whatever status the run gave.
  if (Interrupted()) {
    std::cerr << "testrs232-loop : interrompu ; " << OutsideText(run.port)
              << " est remis comme il était et laissé libre.\n";
    return kCouldNotTest;
  }
  return status;
}
