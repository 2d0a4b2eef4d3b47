// The line below the window: the port that "OK" opened, the block it
// applied, what a reopen after a replug needs, and the last frame received.
// The window owns one and calls it with the settings on display; the tests
// drive it on their benches without a window. No Qt here.
//
//   Summary
//   LineSettings        what the next "OK" applies (the settings' own codes)
//   LineSession::Open   closes what is held, opens the port, applies the block
//   LineSession::SettleReplug  the reopen after a replug, before an exchange
//   LineSession::Receive  one frame of at most kFrameBytes within 5 s
//   LineSession::Send   one frame, bounded by kSendBoundMs
//   LineSession::Close  lets the port go
//   LineSession::Lines  the modem input lines as last read
//
// An exchange reads top-down: SettleReplug reopens the port when its
// adapter was unplugged and is back behind the same link (Replug says what
// came of it), so a replug does not end the session; the caller shows what
// it likes; then Receive or Send. Every wait serves the caller through the
// ServedWait the session was given (port_map/served_wait.h).
//
// The modem input lines are read after "OK" and around each exchange;
// while the port is open, a thread of the session follows their changes
// (LineWatch) and tells the listener given, on the caller's thread
// (ServedWait::Tell). Nothing is written to the port for them.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "line/line_block.h"
#include "line/line_settings.h"
#include "line/modem_lines.h"
#include "line/replugged_port.h"
#include "port_map/served_wait.h"
#include "win32/win32.h"

// What one read takes at most, and so what a frame holds with its CR.
constexpr DWORD kFrameBytes = 100;
// Under XON/XOFF the peer may hold our output back without end; a send
// gives up after this.
constexpr DWORD kSendBoundMs = 5000;

// What came of the check for a replugged adapter before an exchange.
enum class Replug {
  kNone,       // the device was there (or no port is held)
  kReopened,   // it had gone and is back: a fresh handle, same settings
  kStillGone,  // it has gone and is not back: the dead handle is kept
};

// "OK": kOpenRefused and kSetupRefused leave no port held, nor kGivenUp:
// the caller gave up its wait (the window closed), and nothing was opened.
struct OpenResult {
  enum Step { kOpened, kOpenRefused, kSetupRefused, kGivenUp } step = kOpened;
  DWORD error = ERROR_SUCCESS;  // GetLastError of the step refused
  ModemLines lines;             // read once the port is set up
  bool ok() const { return step == kOpened; }
};

struct Received {
  DWORD count = 0;              // bytes in the frame buffer
  DWORD error = ERROR_SUCCESS;  // why the read failed; ERROR_SUCCESS on time-out or data
  bool device_lost = false;     // the read failed on a held port
  // What the port counted during the read; nothing when the device was lost.
  win32::LineErrorCounts line_errors;
  ModemLines lines;  // read once the read has ended
};

struct Sent {
  bool held = false;            // a port was held, so the write was tried
  DWORD length = 0;             // the frame's bytes, CR included
  DWORD written = 0;            // what left; less than length when cut short
  DWORD error = ERROR_SUCCESS;  // why the write failed; ERROR_SUCCESS when it did not
  bool failed = false;
  ModemLines lines;  // read once the write has ended
};

class LineSession {
 public:
  // caller: whom the session serves while it waits (the window).
  explicit LineSession(ServedWait& caller = Unserved()) : caller_(caller) {}
  ~LineSession();
  LineSession(const LineSession&) = delete;
  LineSession& operator=(const LineSession&) = delete;

  // "OK": closes the port held, opens settings.Nom_port (waiting for
  // ModemManager), fills the block from the settings and flow (null: the
  // block's flow control as it was) and applies it. A refused block closes
  // the port again. Once the caller has given up, nothing is opened.
  OpenResult Open(const LineSettings& settings, const FlowControl* flow);

  // Before an exchange: the port reopened when its adapter was replugged.
  Replug SettleReplug();

  // One read on the port as SettleReplug left it: the end of frame as the
  // mask, time-outs for one frame within 5 s, the line errors counted from
  // here, then ReadFile into the frame buffer during the caller's wait, and
  // the line errors taken.
  Received Receive();

  // One write of frame (the bytes and their CR) under kSendBoundMs, on the
  // port as SettleReplug left it; the read time-outs stay as the last
  // reception left them. Nothing happens when no port is held.
  Sent Send(const std::string& frame);

  void Close();

  // Who is told of each change of the lines while a port is open, on the
  // caller's thread; nullptr for nobody. Set while no port is held.
  void SetLinesListener(LinesListener* listener) { listener_ = listener; }
  // The lines as last read (not known while no port is held); any thread.
  ModemLines Lines() const;

  bool Held() const { return Port_com_ != nullptr; }
  // The handle held (nullptr: none); messages name the device it is on.
  HANDLE Port_com() const { return Port_com_; }
  // The block of the last "OK". It is kept from one "OK" to the next: what
  // BuildCommDCBA leaves of it stays as it was.
  const DCB& Dcb_ligne() const { return Dcb_ligne_; }
  // The last frame's bytes, and a NUL after them.
  const unsigned char* Trame_recue() const { return Trame_recue_; }

 private:
  // Reads the lines of the port held, and follows them if it gives them.
  ModemLines StartLines();
  ModemLines ReadLines();
  void Keep(const ModemLines& lines);

  ServedWait& caller_;
  HANDLE Port_com_ = nullptr;  // nullptr when no port is held
  DCB Dcb_ligne_ = {};
  OpenedPort opened_;  // what the last "OK" opened, for a reopen
  unsigned char Trame_recue_[kFrameBytes + 1] = {};
  LinesListener* listener_ = nullptr;
  win32::ModemLineCounts counted_before_;  // by the handles of this "OK" before a replug
  mutable std::mutex lines_lock_;          // lines_ is the watcher's to change too
  ModemLines lines_;
  // A new number for each handle followed: what an earlier watcher told
  // is of a handle gone by the time the caller's thread takes it.
  std::atomic<unsigned> watches_{0};
  std::unique_ptr<LineWatch> watch_;  // after Port_com_'s close alone
};
