/*
 * Opens a port through the window's line session, makes one reception with the far end acting
 * beside it, and returns the frame, errors and words. A failed opening returns at once with opened
 * false, far_end never run.
 */
#include "tests/vm/guest/reception.h"

#include <thread>

#include "exchange/line_errors.h"
#include "line/line_session.h"

namespace guest {

Reception ReceiveWhile(const char* port_name, const std::function<void()>& far_end) {
  Reception reception;
  LineSession line;
  LineSettings settings;
  settings.Nom_port = port_name;
  if (!line.Open(settings, nullptr, nullptr).ok()) return reception;
  reception.opened = true;
  const Received received = line.Receive([](Replug) {},
                                         [&](const std::function<void()>& read) {
                                           std::thread far(far_end);
                                           read();
                                           // Joined before the callback returns, as a std::thread
                                           // destroyed unjoined ends the program.
                                           far.join();
                                         });
  reception.frame.assign(reinterpret_cast<const char*>(line.Trame_recue()), received.count);
  reception.errors = received.line_errors;
  reception.words = LineErrorWords(reception.errors);
  return reception;
}

}  // namespace guest
