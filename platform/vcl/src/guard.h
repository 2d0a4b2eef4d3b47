// The guard around every event the library dispatches: nothing a handler
// throws may unwind through Qt's event loop.
#pragma once

#include <functional>

#include "vcl/vcl.h"

namespace vcl {

// Runs the action; an Exception that escapes it goes to
// Application->ShowException, any other exception is shown by its what().
void RunGuarded(const std::function<void()>& action) noexcept;

// Text from outside the library (what(), a description's line) as code page
// 1252, with '?' for what the code page cannot carry.
AnsiString LossyFromUtf8(const std::string& utf8);

}  // namespace vcl
