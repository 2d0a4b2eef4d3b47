#include "line/line_session.h"

#include "line/line_block.h"
#include "line/line_error_counts.h"
#include "line/modem_manager_wait.h"

namespace {
// A frame is what comes within 5 s of the click; bytes more than 65.5 s
// apart would end it early, which the 5 s already rule out.
constexpr DWORD kFrameWaitMs = 5000;
constexpr DWORD kByteGapMs = 65535;
}  // namespace

LineSession::~LineSession() { Close(); }

void LineSession::Close() {
  // The close ends the watcher's wait; it is joined only then.
  if (Port_com_ != nullptr) CloseHandle(Port_com_);
  Port_com_ = nullptr;
  watch_.reset();
  ++watches_;
  counted_before_ = {};
  Keep({});
}

ModemLines LineSession::Lines() const {
  const std::lock_guard<std::mutex> locked(lines_lock_);
  return lines_;
}

void LineSession::Keep(const ModemLines& lines) {
  const std::lock_guard<std::mutex> locked(lines_lock_);
  lines_ = lines;
}

ModemLines LineSession::ReadLines() {
  const ModemLines lines = ReadModemLines(Port_com_, counted_before_);
  Keep(lines);
  return lines;
}

ModemLines LineSession::StartLines() {
  const unsigned watch = ++watches_;
  const ModemLines first = ReadLines();
  if (first.known)
    watch_ = std::make_unique<LineWatch>(Port_com_, first, counted_before_, [this, watch](const ModemLines& now) {
      Keep(now);
      if (listener_ == nullptr || caller_.GivenUp()) return;
      // Taken on the caller's thread, and only while this handle is the one
      // followed.
      caller_.Tell([this, watch, now] {
        if (watches_ == watch) listener_->LinesChanged(now);
      });
    });
  return first;
}

OpenResult LineSession::Open(const LineSettings& settings, const FlowControl* flow) {
  Close();
  if (caller_.GivenUp()) return {OpenResult::kGivenUp, ERROR_SUCCESS, {}};
  const char* port_name = settings.Nom_port.c_str();
  HANDLE port = OpenPortAfterModemManager(port_name, caller_);
  if (port == INVALID_HANDLE_VALUE)
    return {caller_.GivenUp() ? OpenResult::kGivenUp : OpenResult::kOpenRefused, GetLastError(), {}};

  FillLineBlock(Dcb_ligne_, port_name, settings.Vitesse_ligne, settings.Parite_ligne, settings.Bits_ligne,
                settings.Stops_ligne);
  if (flow != nullptr) flow->write(Dcb_ligne_);

  if (!SetCommState(port, &Dcb_ligne_)) {
    const DWORD error = GetLastError();
    CloseHandle(port);
    return {OpenResult::kSetupRefused, error, {}};
  }
  Port_com_ = port;
  opened_ = DescribeOpenedPort(port_name, Dcb_ligne_);
  OpenResult result;
  result.lines = StartLines();
  return result;
}

Replug LineSession::SettleReplug() {
  if (Port_com_ == nullptr || !DeviceGone(Port_com_)) return Replug::kNone;
  HANDLE fresh = ReopenSameAdapter(opened_);
  // The dead handle stays, so that the exchange fails on it with its usual
  // message, and a later one, once the adapter is back, tries again.
  if (fresh == INVALID_HANDLE_VALUE) return Replug::kStillGone;
  // What the gone handle counted stays counted since "OK".
  const ModemLines before = Lines();
  if (before.changes.counted) counted_before_ = before.changes;
  CloseHandle(Port_com_);
  watch_.reset();
  Port_com_ = fresh;
  StartLines();
  return Replug::kReopened;
}

Received LineSession::Receive() {
  Received received;
  SetCommMask(Port_com_, EV_RXFLAG);
  COMMTIMEOUTS timeouts = {};
  timeouts.ReadIntervalTimeout = kByteGapMs;
  timeouts.ReadTotalTimeoutMultiplier = 0;
  timeouts.ReadTotalTimeoutConstant = kFrameWaitMs;
  timeouts.WriteTotalTimeoutMultiplier = 0;
  timeouts.WriteTotalTimeoutConstant = 0;
  SetCommTimeouts(Port_com_, &timeouts);

  StartCountingLineErrors(Port_com_);
  BOOL read = FALSE;
  const auto call = [&] {
    read = ReadFile(Port_com_, Trame_recue_, kFrameBytes, &received.count, nullptr);
    // A read that ends on its time-out succeeds; one that fails on a held
    // port lost the device, which is not "no data". The error is the
    // calling thread's.
    if (!read) received.error = GetLastError();
  };
  caller_.During(call);
  received.device_lost = !read && Port_com_ != nullptr;
  if (!received.device_lost) received.line_errors = LineErrorsSince(Port_com_);
  if (Port_com_ != nullptr) received.lines = ReadLines();
  Trame_recue_[received.count] = 0;
  return received;
}

Sent LineSession::Send(const std::string& frame) {
  Sent sent;
  sent.length = static_cast<DWORD>(frame.size());
  if (Port_com_ == nullptr) return sent;  // no port held: nothing to send on
  sent.held = true;

  COMMTIMEOUTS timeouts = {};
  GetCommTimeouts(Port_com_, &timeouts);
  timeouts.WriteTotalTimeoutMultiplier = 0;
  timeouts.WriteTotalTimeoutConstant = kSendBoundMs;
  SetCommTimeouts(Port_com_, &timeouts);

  if (!WriteFile(Port_com_, frame.data(), sent.length, &sent.written, nullptr)) {
    sent.failed = true;
    sent.error = GetLastError();
  }
  sent.lines = ReadLines();
  return sent;
}
