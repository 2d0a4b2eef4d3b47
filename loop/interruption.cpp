#include "loop/interruption.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace {
volatile std::sig_atomic_t signal_caught = 0;

void Catch(int signal_number) { signal_caught = signal_number; }
}  // namespace

void CatchInterruptions() {
  struct sigaction action {};
  action.sa_handler = Catch;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait in poll ends at once and is looked at again.
  action.sa_flags = 0;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
  // Output into a pipe that closed (| head) must not end the run before the
  // port is put back.
  signal(SIGPIPE, SIG_IGN);
}

bool Interrupted() { return signal_caught != 0; }

int InterruptingSignal() { return signal_caught; }
