// The bench the exchange suite runs on, and what it can show.
//
//   TESTRS232_BENCH  pty (default): a pseudo-terminal pair made here;
//                    vm: two UARTs of a test machine whose lines the
//                    harness joins; hw: real ports
//   TESTRS232_PORTS  for vm and hw, the devices, separated by spaces or
//                    commas: two joined ends (near, far), or one closed by
//                    a loopback plug (hw)
//   TESTRS232_UNPLUG hand: the operator unplugs and replugs when asked
//                    (hw, a terminal on standard input)
//
// The near end is the port the system uses: mapped as COM1 in a port map of
// this process, opened through the communications API or the window. The
// far end is the test's instrument, a plain terminal descriptor: the
// pseudo-terminal's master, or the other port in raw mode.
//
//   Summary
//   TheBench     the bench of this run, set up at the first call
//   Missing      why the bench cannot show what a case needs; "" if it can
//   REQUIRE_BENCH(needs...)  skips the case, printing the reason
//   Frame        the bytes of a test frame that a framing carries
#pragma once

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "win32/win32.h"

namespace exchange_bench {

// What a case needs of the bench.
enum Need {
  kTwoEnds,      // a far end apart from the port (not a loopback plug)
  kModemLines,   // DTR/RTS at one end seen as DSR/DCD/CTS at the other
  kRealFraming,  // bits on a wire: data bits, parity and stop bits that count
  kPacing,       // bytes that take their time at the baud rate
  kUnplug,       // a USB adapter that can be unplugged during a call
};

// A speed and framing of the line.
struct Line {
  DWORD baud;
  BYTE data;
  BYTE parity;  // NOPARITY, ODDPARITY, EVENPARITY
  BYTE stop;    // ONESTOPBIT, TWOSTOPBITS
};

// The modem input lines.
struct Lines {
  bool cts = false, dsr = false, dcd = false;
};

class Bench {
 public:
  virtual ~Bench() = default;

  // "pseudo-terminal pair", "null-modem cable", ...
  virtual std::string Name() const = 0;
  // One line per device: name, driver, chip; for the report.
  virtual std::vector<std::string> Adapters() const = 0;
  virtual std::string Missing(Need need) const = 0;
  bool Loopback() const { return far_fd_ < 0; }

  const std::string& NearDevice() const { return near_device_; }
  const char* NearPort() const { return "COM1"; }

  // The far end (not on a loopback plug).
  void FarSend(const std::string& bytes) const;
  // What came at the far end, until count bytes or the time is up.
  std::string FarReceive(size_t count, int within_ms) const;
  // What waits at the far end, dropped; on a loopback plug, what came back
  // to the port.
  void FarDiscard() const;
  // The far end's framing and speed; nothing on a bench without framing.
  virtual void FarFraming(const Line& line) const;
  // The far end's DTR and RTS (the loopback plug: the port's own).
  void FarOutputs(bool dtr, bool rts) const;
  // CTS, DSR and DCD as the far end sees them (loopback: the port's own).
  Lines FarInputs() const;
  // Waits until the far end has sent what it was given.
  void FarDrain() const;

  // Takes the near device away (power off its USB port, or the operator
  // pulls it) and brings it back; false when it did not go or come back.
  // The port must be closed before it comes back.
  virtual bool Unplug() const { return false; }
  virtual bool Replug() const { return false; }

 protected:
  std::string near_device_;
  int far_fd_ = -1;            // the far end's descriptor; -1 on a loopback plug
  mutable int lines_fd_ = -1;  // where the far end's lines are read and set
};

const Bench& TheBench();

// "" when the bench shows all of needs, else the first reason it cannot.
std::string Missing(std::initializer_list<Need> needs);

// 100 bytes (or count) of varied values that data bits can carry: below
// 0x80 for 7 bits; printable (code page 1252 letters above 0x7f) when
// printable is asked, never the flow-control characters.
std::string Frame(BYTE data_bits, size_t count = 100, bool printable = false);

// Raw mode at a speed and framing on a terminal descriptor.
void SetRawFraming(int fd, const Line& line);

// "9600_7E2", a name for a test row.
std::string LineName(const Line& line);
void PrintTo(const Line& line, std::ostream* out);
// Every line the window offers: 4 speeds x 7/8 data bits x none/even/odd x
// 1/2 stop bits.
std::vector<Line> WindowLines();

// A flow-control choice of the window, as its block says it, and the
// lines it leaves raised.
struct FlowChoice {
  const char* name;
  int item;  // in the window's Conf_protocole group
  DWORD dtr_control, rts_control;
  bool xon_xoff;
  bool dtr, rts;
};
void PrintTo(const FlowChoice& choice, std::ostream* out);
std::vector<FlowChoice> FlowChoices();
// The far end's inputs once they show the choice's lines (RTS as CTS, DTR
// as DSR and DCD), or as they are after 500 ms: a USB adapter reports its
// lines when it next polls them.
Lines AwaitFarInputs(const FlowChoice& choice);

// The port and its far end on lines that do not agree.
struct Mismatch {
  const char* name;
  Line port, far;
};
void PrintTo(const Mismatch& mismatch, std::ostream* out);
// The window asks for no parity check, so only a mismatch that changes the
// bits of a character shows: another speed, another word length. (8E1
// against 8O1 passes every byte unchanged.)
std::vector<Mismatch> Mismatches();

// The time a character takes on a line, and a frame of count of them.
double CharacterSeconds(const Line& line);
int FrameMs(const Line& line, size_t count);
// How soon after its last byte a reception may end on a real port: the
// UART's receive time-out (4 characters) and a USB adapter's latency timer
// (16 ms), and 10 ms for the scheduler.
int AfterLastByteMs(const Line& line);

}  // namespace exchange_bench

#define REQUIRE_BENCH(...)                                                 \
  do {                                                                     \
    const std::string missing_ = ::exchange_bench::Missing({__VA_ARGS__}); \
    if (!missing_.empty()) GTEST_SKIP() << missing_;                       \
  } while (false)
