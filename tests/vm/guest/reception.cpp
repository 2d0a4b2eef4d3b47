#include "tests/vm/guest/reception.h"

#include <thread>

#include "exchange/line_errors.h"
#include "line/line_session.h"

namespace guest {
namespace {
// The far end starts once the read waits, and the read ends after it.
class FarEndDuringRead final : public ServedWait {
 public:
  explicit FarEndDuringRead(const std::function<void()>& far_end) : far_end_(far_end) {}
  void During(const std::function<void()>& read) override {
    std::thread far(far_end_);
    read();
    far.join();
  }
  bool Serve() override { return true; }
  bool GivenUp() const override { return false; }
  void Tell(std::function<void()> what) override { what(); }

 private:
  const std::function<void()>& far_end_;
};
}  // namespace

Reception ReceiveWhile(const char* port_name, const std::function<void()>& far_end) {
  Reception reception;
  FarEndDuringRead far(far_end);
  LineSession line(far);
  LineSettings settings;
  settings.Nom_port = port_name;
  if (!line.Open(settings, nullptr).ok()) return reception;
  reception.opened = true;
  const Received received = line.Receive();
  reception.frame.assign(reinterpret_cast<const char*>(line.Trame_recue()), received.count);
  reception.errors = received.line_errors;
  reception.words = LineErrorWords(reception.errors);
  return reception;
}

}  // namespace guest
