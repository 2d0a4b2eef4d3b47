// Where ShowMessage sends a message instead of the box: nowhere in the
// program, which always shows the box; tests set it through vcl/testing.h.
#pragma once

#include <functional>

#include "vcl/ansi_string.h"

namespace vcl {

using MessageSink = std::function<void(const AnsiString& message)>;
MessageSink& TheMessageSink();

}  // namespace vcl
