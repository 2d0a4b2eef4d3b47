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
  if (Port_com_ != nullptr) CloseHandle(Port_com_);
  Port_com_ = nullptr;
}

OpenResult LineSession::Open(const LineSettings& settings, const FlowControl* flow, PortWait* wait) {
  Close();
  const char* port_name = settings.Nom_port.c_str();
  HANDLE port = OpenPortAfterModemManager(port_name, wait);
  if (port == INVALID_HANDLE_VALUE) return {OpenResult::kOpenRefused, GetLastError()};

  FillLineBlock(Dcb_ligne_, port_name, settings.Vitesse_ligne, settings.Parite_ligne, settings.Bits_ligne,
                settings.Stops_ligne);
  if (flow != nullptr) flow->write(Dcb_ligne_);

  if (!SetCommState(port, &Dcb_ligne_)) {
    const DWORD error = GetLastError();
    CloseHandle(port);
    return {OpenResult::kSetupRefused, error};
  }
  Port_com_ = port;
  opened_ = DescribeOpenedPort(port_name, Dcb_ligne_);
  return {};
}

Replug LineSession::ReopenIfReplugged() {
  if (Port_com_ == nullptr || !DeviceGone(Port_com_)) return Replug::kNone;
  HANDLE fresh = ReopenSameAdapter(opened_);
  // The dead handle stays, so that the exchange fails on it with its usual
  // message, and a later one, once the adapter is back, tries again.
  if (fresh == INVALID_HANDLE_VALUE) return Replug::kStillGone;
  CloseHandle(Port_com_);
  Port_com_ = fresh;
  return Replug::kReopened;
}

Received LineSession::Receive(const std::function<void(Replug)>& before, const LineWait& wait) {
  Received received;
  received.replug = ReopenIfReplugged();
  before(received.replug);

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
  if (wait) {
    wait(call);
  } else {
    call();
  }
  received.device_lost = !read && Port_com_ != nullptr;
  if (!received.device_lost) received.line_errors = LineErrorsSince(Port_com_);
  Trame_recue_[received.count] = 0;
  return received;
}

Sent LineSession::Send(const std::string& frame, const std::function<void(Replug)>& before) {
  Sent sent;
  sent.length = static_cast<DWORD>(frame.size());
  if (Port_com_ == nullptr) return sent;  // no port held: nothing to send on
  sent.held = true;
  sent.replug = ReopenIfReplugged();
  before(sent.replug);

  COMMTIMEOUTS timeouts = {};
  GetCommTimeouts(Port_com_, &timeouts);
  timeouts.WriteTotalTimeoutMultiplier = 0;
  timeouts.WriteTotalTimeoutConstant = kSendBoundMs;
  SetCommTimeouts(Port_com_, &timeouts);

  if (!WriteFile(Port_com_, frame.data(), sent.length, &sent.written, nullptr)) {
    sent.failed = true;
    sent.error = GetLastError();
  }
  return sent;
}
