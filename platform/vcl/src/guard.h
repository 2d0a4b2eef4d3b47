// The guard around every event the library dispatches: nothing a handler
// throws may unwind through Qt's event loop.
#pragma once

#include <functional>

namespace vcl {

// Runs the action; an Exception that escapes it goes to
// Application->ShowException, any other exception is shown by its what().
void RunGuarded(const std::function<void()>& action) noexcept;

}  // namespace vcl
