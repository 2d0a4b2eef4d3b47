// The line below the window: the port that "OK" opened, the block it
// applied, what a reopen after a replug needs, and the last frame received.
// The window owns one and calls it with the settings on display; the tests
// drive it on their benches without a window. No Qt here.
//
//   Summary
//   LineSettings        what the next "OK" applies (the settings' own codes)
//   LineSession::Open   closes what is held, opens the port, applies the block
//   LineSession::Receive  one frame of at most kFrameBytes within 5 s
//   LineSession::Send   one frame, bounded by kSendBoundMs
//   LineSession::Close  lets the port go
//
// Receive and Send first reopen the port when its adapter was unplugged and
// is back behind the same link (Replug says what came of it), so a replug
// does not end the session.
#pragma once

#include <functional>
#include <string>

#include "line/line_block.h"
#include "line/line_settings.h"
#include "line/replugged_port.h"
#include "win32/win32.h"

class PortWait;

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

// "OK": kOpenRefused and kSetupRefused leave no port held.
struct OpenResult {
  enum Step { kOpened, kOpenRefused, kSetupRefused } step = kOpened;
  DWORD error = ERROR_SUCCESS;  // GetLastError of the step refused
  bool ok() const { return step == kOpened; }
};

struct Received {
  Replug replug = Replug::kNone;
  DWORD count = 0;              // bytes in the frame buffer
  DWORD error = ERROR_SUCCESS;  // why the read failed; ERROR_SUCCESS on time-out or data
  bool device_lost = false;     // the read failed on a held port
  // What the port counted during the read; nothing when the device was lost.
  win32::LineErrorCounts line_errors;
};

// How the caller waits while the line is read: runs call (the read, on
// another thread if it likes) and returns once call has ended. Empty: the
// read runs in place.
using LineWait = std::function<void(const std::function<void()>& call)>;

struct Sent {
  bool held = false;  // a port was held, so the write was tried
  Replug replug = Replug::kNone;
  DWORD length = 0;             // the frame's bytes, CR included
  DWORD written = 0;            // what left; less than length when cut short
  DWORD error = ERROR_SUCCESS;  // why the write failed; ERROR_SUCCESS when it did not
  bool failed = false;
};

class LineSession {
 public:
  LineSession() = default;
  ~LineSession();
  LineSession(const LineSession&) = delete;
  LineSession& operator=(const LineSession&) = delete;

  // "OK": closes the port held, opens settings.Nom_port (waiting for
  // ModemManager through wait, which may be null), fills the block from
  // the settings and flow (null: the block's flow control as it was) and
  // applies it. A refused block closes the port again.
  OpenResult Open(const LineSettings& settings, const FlowControl* flow, PortWait* wait);

  // One read: the end of frame as the mask, time-outs for one frame
  // within 5 s, the line errors counted from here, then ReadFile into the
  // frame buffer through wait, and the line errors taken. before runs once
  // the replug is settled and before the line is waited on.
  Received Receive(const std::function<void(Replug)>& before, const LineWait& wait = {});

  // One write of frame (the bytes and their CR) under kSendBoundMs; the
  // read time-outs stay as the last reception left them. Nothing happens
  // when no port is held. before runs once the replug is settled, before
  // a write that XOFF may hold up to its bound.
  Sent Send(const std::string& frame, const std::function<void(Replug)>& before);

  void Close();

  bool Held() const { return Port_com_ != nullptr; }
  // The handle held (nullptr: none); messages name the device it is on.
  HANDLE Port_com() const { return Port_com_; }
  // The block of the last "OK". It is kept from one "OK" to the next: what
  // BuildCommDCBA leaves of it stays as it was.
  const DCB& Dcb_ligne() const { return Dcb_ligne_; }
  DCB& Dcb_ligne() { return Dcb_ligne_; }
  // The last frame's bytes, and a NUL after them.
  const unsigned char* Trame_recue() const { return Trame_recue_; }

 private:
  Replug ReopenIfReplugged();

  HANDLE Port_com_ = nullptr;  // nullptr when no port is held
  DCB Dcb_ligne_ = {};
  OpenedPort opened_;  // what the last "OK" opened, for a reopen
  unsigned char Trame_recue_[kFrameBytes + 1] = {};
};
