// An 8250 UART's registers as the machine holds them, read through the
// host's monitor: what the driver really programmed.
#pragma once

#include <cstdint>
#include <string>

namespace uart {

// UART register offsets and bits (16550).
constexpr int kLineControl = 3, kModemControl = 4;
constexpr std::uint8_t kDlab = 0x80;
constexpr std::uint8_t kDtr = 0x01, kRts = 0x02;

// The I/O base of a ttyS port (/sys/class/tty/<tty>/port), -1 when unknown.
int Base(const std::string& tty);
std::uint8_t Read(int port);
void Write(int port, std::uint8_t value);
// The divisor latch, read with DLAB set; the line control is put back.
unsigned Divisor(int base);

}  // namespace uart
