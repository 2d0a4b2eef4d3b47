/*
 * Reaches the UART's registers through port commands of the host's monitor, without going through
 * the guest's driver.
 */
#include "tests/vm/guest/uart.h"

#include <cstdio>
#include <fstream>

#include "tests/vm/guest/host.h"

namespace uart {
namespace {

std::string Hex(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

}  // namespace

int Base(const std::string& tty) {
  std::ifstream file("/sys/class/tty/" + tty + "/port");
  std::string text;
  if (!(file >> text)) return -1;
  return static_cast<int>(std::stoul(text, nullptr, 16));
}

// The monitor answers "portb[0x02fb] = 0x03".
std::uint8_t Read(int port) {
  const std::string answer = host::Monitor("i /b " + Hex(port));
  const size_t equals = answer.find('=');
  // An answer without '=' reads as 0, the same as a register holding 0.
  if (equals == std::string::npos) return 0;
  return static_cast<std::uint8_t>(std::stoul(answer.substr(equals + 1), nullptr, 16));
}

void Write(int port, std::uint8_t value) { host::Monitor("o /b " + Hex(port) + " " + Hex(value)); }

unsigned Divisor(int base) {
  const std::uint8_t line = Read(base + kLineControl);
  // With DLAB set, the first two registers hold the divisor's low and high bytes: 12 and 0 give
  // 12, which is 9600 baud.
  Write(base + kLineControl, line | kDlab);
  const unsigned divisor = Read(base) | (Read(base + 1) << 8);
  Write(base + kLineControl, line);
  return divisor;
}

}  // namespace uart
