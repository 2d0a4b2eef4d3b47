// How the line serves its caller while it waits. The window gives one to
// its line session, and every wait below it takes this shape: the read of
// "RECEPTEUR" (During), the wait for ModemManager and for our runs' turn on
// the port map (Serve, once a turn), and a thread of the line that has
// news for the window (Tell). Meanwhile the window paints and answers the
// screen reader, the operator's input waits, and a close request closes
// it: from then on the wait is given up, and nothing more is waited on,
// opened or configured. No Qt here.
#pragma once

#include <functional>

class ServedWait {
 public:
  virtual ~ServedWait() = default;

  // A call that blocks in one piece (a read of the line): runs it, on a
  // thread of the caller's if it likes, and returns once it has ended.
  virtual void During(const std::function<void()>& call) = 0;

  // A wait in turns (a port or a lock tried again): called once a turn,
  // on the caller's thread, only when the wait has begun; false once the
  // wait is given up, and the waiter then stops.
  virtual bool Serve() = 0;

  // Whether the caller has given up (its window closed, the program
  // ending): asked before anything that would act on the line.
  virtual bool GivenUp() const = 0;

  // From any thread (one that follows the line for the session): what to
  // run on the caller's thread, once that thread is free to; dropped if the
  // caller is gone by then. Never blocks the thread that tells.
  virtual void Tell(std::function<void()> what) = 0;
};

// No caller to serve (testrs232-ports, the tests of the line): a call runs
// in place, a wait goes on to its end, and what is told runs at once on
// the thread that tells.
ServedWait& Unserved();
