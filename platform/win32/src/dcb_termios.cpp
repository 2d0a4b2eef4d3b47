/*
 * Translates line settings between a DCB and termios without a single device call. TermiosFromDcb
 * copies the current settings and lets each helper clear and set its own bits, giving up at the
 * first value that has no termios form, so a refused block leaves the caller's settings as they
 * were. DcbFromTermios goes the other way and lays what termios holds over the last applied block.
 * DTR and RTS levels have no termios bits, so they travel beside the settings as a LineRequest.
 */
#include "dcb_termios.h"

namespace win32 {
namespace {

struct SpeedEntry {
  DWORD baud;
  speed_t speed;
};

// Searched in both directions, by SpeedForBaud and BaudForSpeed, so one row adds a rate to both. A
// B constant need not equal its rate in number, hence the pairs.
constexpr SpeedEntry kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

bool SetDataBits(termios& t, BYTE byte_size) {
  tcflag_t size;
  switch (byte_size) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: return false;
  }
  // CSIZE is a field of several bits, so the old size has to go first: on x86 CS7 is 0x20 and CS8
  // is 0x30, and OR-ing CS7 onto CS8 would leave 8 bits.
  t.c_cflag = (t.c_cflag & ~CSIZE) | size;
  return true;
}

bool SetParity(termios& t, BYTE parity, bool checked) {
  t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
  t.c_iflag &= ~(INPCK | IGNPAR | PARMRK | ISTRIP);
  switch (parity) {
    // Returns before INPCK is set, so fParity has no effect without a parity.
    case NOPARITY: return true;
    case ODDPARITY: t.c_cflag |= PARENB | PARODD; break;
    case EVENPARITY: t.c_cflag |= PARENB; break;
    // CMSPAR makes the parity bit constant: 1 with PARODD (mark), 0 without it (space).
    case MARKPARITY: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case SPACEPARITY: t.c_cflag |= PARENB | CMSPAR; break;
    default: return false;
  }
  if (checked) t.c_iflag |= INPCK;
  return true;
}

bool SetStopBits(termios& t, BYTE stop_bits) {
  switch (stop_bits) {
    case ONESTOPBIT: t.c_cflag &= ~CSTOPB; return true;
    case TWOSTOPBITS: t.c_cflag |= CSTOPB; return true;
    default: return false;  // 1.5 has no termios form
  }
}

bool SetSoftwareFlow(termios& t, const DCB& dcb) {
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  // With both directions off the characters are not looked at: equal ones pass, and t keeps the
  // start and stop characters it had.
  if (!dcb.fOutX && !dcb.fInX) return true;
  if (dcb.XonChar == dcb.XoffChar) return false;
  if (dcb.fOutX) t.c_iflag |= IXON;
  if (dcb.fInX) t.c_iflag |= IXOFF;
  t.c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
  t.c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
  return true;
}

std::optional<LineRequest> DtrRequest(DWORD control) {
  switch (control) {
    case DTR_CONTROL_DISABLE: return LineRequest::drop;
    case DTR_CONTROL_ENABLE: return LineRequest::raise;
    default: return std::nullopt;  // handshake: the kernel has no DSR-driven DTR
  }
}

// RTS handshake is the kernel's CRTSCTS, which then drives RTS itself.
std::optional<LineRequest> RtsRequest(DWORD control) {
  switch (control) {
    case RTS_CONTROL_DISABLE: return LineRequest::drop;
    case RTS_CONTROL_ENABLE: return LineRequest::raise;
    case RTS_CONTROL_HANDSHAKE: return LineRequest::leave;
    default: return std::nullopt;  // toggle
  }
}

BYTE ParityOf(const termios& t) {
  if (!(t.c_cflag & PARENB)) return NOPARITY;
  if (t.c_cflag & CMSPAR) return (t.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY;
  return (t.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
}

BYTE ByteSizeOf(const termios& t) {
  switch (t.c_cflag & CSIZE) {
    case CS5: return 5;
    case CS6: return 6;
    case CS7: return 7;
    default: return 8;
  }
}

// The termios speed for a baud rate, B0 when there is none.
speed_t SpeedForBaud(DWORD baud) {
  for (const SpeedEntry& entry : kSpeeds) {
    if (entry.baud == baud) return entry.speed;
  }
  return B0;
}

DWORD BaudForSpeed(speed_t speed) {
  for (const SpeedEntry& entry : kSpeeds) {
    if (entry.speed == speed) return entry.baud;
  }
  // 0 is no rate in the table either, so a block read from an unlisted speed is refused by
  // TermiosFromDcb until its BaudRate is set.
  return 0;
}

}  // namespace

void MakeRaw(termios& t) {
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | IUCLC | IMAXBEL);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
  // Speed and stop bits stay as they were found; only size, parity and hardware flow control are
  // reset.
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CRTSCTS);
  t.c_cflag |= CS8 | CLOCAL | CREAD;
  // Readable as soon as one byte is in, and a read of nothing is EAGAIN,
  // so that 0 from read means a hang-up.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
}

std::optional<TermiosRequest> TermiosFromDcb(const DCB& dcb, const termios& current) {
  TermiosRequest request{current};
  termios& t = request.settings;

  const speed_t speed = SpeedForBaud(dcb.BaudRate);
  // BaudRate 0 ends here too. B0 must not reach the settings, since applying it asks the driver to
  // hang up.
  if (speed == B0) return std::nullopt;
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);

  if (!SetDataBits(t, dcb.ByteSize)) return std::nullopt;
  if (!SetParity(t, dcb.Parity, dcb.fParity)) return std::nullopt;
  if (!SetStopBits(t, dcb.StopBits)) return std::nullopt;
  if (!SetSoftwareFlow(t, dcb)) return std::nullopt;

  if (dcb.fOutxDsrFlow || dcb.fDsrSensitivity || dcb.fNull || dcb.fErrorChar) return std::nullopt;
  const std::optional<LineRequest> dtr = DtrRequest(dcb.fDtrControl);
  const std::optional<LineRequest> rts = RtsRequest(dcb.fRtsControl);
  if (!dtr || !rts) return std::nullopt;
  request.dtr = *dtr;
  request.rts = *rts;

  // CRTSCTS is one switch for both directions, CTS holding output and RTS holding the peer, so
  // either wish turns on both.
  if (dcb.fOutxCtsFlow || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE) {
    t.c_cflag |= CRTSCTS;
  } else {
    t.c_cflag &= ~CRTSCTS;
  }
  t.c_cflag |= CLOCAL | CREAD;
  return request;
}

DCB DcbFromTermios(const termios& t, const DCB& last_applied) {
  DCB dcb = last_applied;
  dcb.DCBlength = sizeof(DCB);
  dcb.BaudRate = BaudForSpeed(cfgetospeed(&t));
  dcb.ByteSize = ByteSizeOf(t);
  dcb.Parity = ParityOf(t);
  dcb.fParity = (t.c_iflag & INPCK) && dcb.Parity != NOPARITY;
  dcb.StopBits = (t.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
  dcb.fOutX = (t.c_iflag & IXON) != 0;
  dcb.fInX = (t.c_iflag & IXOFF) != 0;
  dcb.XonChar = static_cast<char>(t.c_cc[VSTART]);
  dcb.XoffChar = static_cast<char>(t.c_cc[VSTOP]);
  dcb.fOutxCtsFlow = (t.c_cflag & CRTSCTS) != 0;
  // The RTS mode comes from last_applied and may be out of date: if CRTSCTS has been cleared
  // since, a block still saying handshake would claim a flow control that is not in force.
  if (!dcb.fOutxCtsFlow && dcb.fRtsControl == RTS_CONTROL_HANDSHAKE) dcb.fRtsControl = RTS_CONTROL_ENABLE;
  return dcb;
}

}  // namespace win32
