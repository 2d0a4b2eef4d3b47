#include "tests/vm/guest/reception.h"

#include <thread>

#include "exchange/line_errors.h"

namespace guest {

Reception ReceiveWhile(HANDLE port, const std::function<void()>& far_end) {
  SetCommMask(port, EV_RXFLAG);
  COMMTIMEOUTS timeouts{65535, 0, 5000, 0, 0};
  SetCommTimeouts(port, &timeouts);
  StartCountingLineErrors(port);
  std::thread far(far_end);
  unsigned char buffer[100];
  DWORD count = 0;
  ReadFile(port, buffer, sizeof buffer, &count, nullptr);
  far.join();
  Reception reception;
  reception.frame.assign(reinterpret_cast<const char*>(buffer), count);
  reception.errors = LineErrorsSince(port);
  reception.words = LineErrorWords(reception.errors);
  return reception;
}

}  // namespace guest
