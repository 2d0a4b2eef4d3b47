// The DCB in termios terms, both ways, without touching any device.
#pragma once

#include <termios.h>

#include <optional>

#include "win32/win32.h"

namespace win32 {

enum class LineRequest { leave, raise, drop };

struct TermiosRequest {
  termios settings;  // the termios to apply
  LineRequest dtr = LineRequest::leave;
  LineRequest rts = LineRequest::leave;
};

// What applying dcb to a terminal now set to `current` asks for; none when
// the block holds a value termios cannot express (a baud rate that is no
// termios speed, ByteSize outside 5-8, 1.5 stop bits, an unknown parity,
// XonChar == XoffChar with XON/XOFF on, DSR output flow or sensitivity,
// DTR handshake, RTS toggle, NUL stripping, error replacement).
std::optional<TermiosRequest> TermiosFromDcb(const DCB& dcb, const termios& current);

// The settings that `settings` puts in force, written over `last_applied`,
// which keeps what termios does not hold (line control, limits, EvtChar).
DCB DcbFromTermios(const termios& settings, const DCB& last_applied);

// Raw bytes both ways, no modem control, reads that return what is there.
void MakeRaw(termios& settings);

}  // namespace win32
