// What a reception says about the line: the errors the port counted during
// the read, how many, and what they most likely mean. No Qt: the words are
// UTF-8, turned into the window's text where it shows them.
#pragma once

#include <string>

#include "line/line_error_counts.h"
#include "win32/win32.h"

// Whether anything was counted.
bool AnyLineError(const win32::LineErrorCounts& counts);

// In French: each error counted and how many, then what each kind most
// likely means, one line each; "" when nothing was counted.
std::string LineErrorWords(const win32::LineErrorCounts& counts);
