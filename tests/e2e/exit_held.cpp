// Preloaded into the program: an exit handler registered before any of the
// program's own, so that it runs last and holds the exit 300 ms after
// them, as a loaded machine may. Whatever another thread still does then
// (a read of the port) meets what the program's handlers left.
#include <cstdlib>
#include <ctime>

namespace {
void HoldTheExit() {
  const timespec pause{0, 300 * 1000 * 1000};
  nanosleep(&pause, nullptr);
}

[[gnu::constructor]] void RegisterFirst() { std::atexit(HoldTheExit); }
}  // namespace
