// The far end of a pseudo-terminal that loops back what the port sends at
// the pace a UART would: each byte one character's time after the one
// before, (1 + 8 + stop bits) / speed seconds, from the settings read on
// the master before each byte (Linux shares the slave's speed and CSTOPB
// with the master; a pseudo-terminal takes neither 7 bits nor parity, so
// a character is 8N1 or 8N2 here). It can also behave as bad adapters do.
//
//   PtyPort port(map, 1);
//   PacedFarEnd far(port.FarEnd());                       // a faithful loop
//   PacedFarEnd slow(port.FarEnd(), {.baud = 4800});      // another speed
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

struct FarEndBehaviour {
  unsigned baud = 0;           // the pace of this speed, whatever the port's; 0: the port's
  bool one_stop_bit = false;   // the second stop bit ignored
  std::size_t drop_every = 0;  // one byte lost in this many; 0: none
  std::size_t swap_at = 0;     // the bytes at this offset and the next swapped; 0: none
  bool silent = false;         // takes everything, sends nothing back
};

class PacedFarEnd {
 public:
  // master: the pair's master, non-blocking; read and written by a thread
  // of its own until destruction.
  explicit PacedFarEnd(int master, FarEndBehaviour behaviour = {});
  ~PacedFarEnd();
  PacedFarEnd(const PacedFarEnd&) = delete;
  PacedFarEnd& operator=(const PacedFarEnd&) = delete;

  // Bytes taken from the port so far.
  std::size_t Taken() const { return taken_; }

 private:
  void Run();

  int master_;
  FarEndBehaviour behaviour_;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> taken_{0};
  std::thread thread_;
};
