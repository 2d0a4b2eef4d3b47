// Starting the Qt application where no display can be reached (no DISPLAY,
// no WAYLAND_DISPLAY, or neither answers): Qt's platform plugin fails and Qt
// aborts, leaving its own text and a core. Instead the program says in one
// line what it needs and ends with its status.
#pragma once

#include <functional>
#include <string>

namespace vcl {

// Runs `start` (which constructs the Qt application) with Qt's messages held
// back: when Qt finds no platform to start on, `line` (UTF-8; what Qt said
// when it is empty) goes to stderr and the process ends at once with
// `status`; otherwise what Qt said goes to stderr as Qt would have written it.
void StartWhereADisplayIsReachable(const std::string& line, int status, const std::function<void()>& start);

}  // namespace vcl
