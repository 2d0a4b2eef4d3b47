/*
 * Supplies the ServedWait for code without a window: one shared, stateless object whose calls all
 * finish on the calling thread.
 */
#include "port_map/served_wait.h"

namespace {
class NoCaller final : public ServedWait {
 public:
  void During(const std::function<void()>& call) override { call(); }
  bool Serve() override { return true; }
  bool GivenUp() const override { return false; }
  void Tell(std::function<void()> what) override { what(); }
};
}  // namespace

ServedWait& Unserved() {
  static NoCaller none;
  return none;
}
