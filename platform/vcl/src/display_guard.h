// Starting the Qt application where no display can be reached (no DISPLAY,
// no WAYLAND_DISPLAY, or neither answers): Qt's platform plugin fails and Qt
// aborts, leaving its own text and a core. Instead the program says in one
// sentence what it needs and ends with kNoDisplayStatus (the man pages give
// it).
#pragma once

#include <functional>

namespace vcl {

constexpr int kNoDisplayStatus = 1;

// Runs `start` (which constructs the Qt application) with Qt's messages held
// back: when Qt finds no platform to start on, the sentence goes to stderr and
// the process ends at once; otherwise what Qt said goes to stderr as Qt
// would have written it.
void StartWhereADisplayIsReachable(const char* program, const std::function<void()>& start);

}  // namespace vcl
