// Requests from outside to end the program: SIGTERM (a kill, a shutdown),
// SIGINT (Ctrl-C in the terminal that started it) and SIGHUP (a logout,
// the terminal gone). Their default action would end the process at once,
// leaving lock files and TIOCEXCL behind. Instead the handler only writes
// a byte to a pipe; the window's event loop watches the pipe's read end
// and closes the window as the operator would, so the program ends the
// normal way and gives back what it holds.
#pragma once

namespace vcl {

// Turns the three signals into bytes on a pipe and returns its read end,
// or -1 when no pipe can be made (the signals keep their action). Nothing
// is to be read from it: it becomes readable at the first request.
int WatchTerminationRequests();

// Gives the three signals back the actions they had and closes the pipe.
void StopWatchingTerminationRequests();

}  // namespace vcl
