// What a reception says about the line: the errors the port counted during
// the read, how many, and what they most likely mean. No Qt: the words are
// UTF-8, turned into the window's text where it shows them.
#pragma once

#include <string>

#include "win32/win32.h"

// Forgets what the port has counted so far, so that LineErrorsSince counts
// from here; nothing on no port.
void StartCountingLineErrors(HANDLE port);

// The line errors counted since StartCountingLineErrors; none (counted
// false) on no port, a device gone, or a driver that keeps no counts.
win32::LineErrorCounts LineErrorsSince(HANDLE port);

// Whether anything was counted.
bool AnyLineError(const win32::LineErrorCounts& counts);

// In French: each error counted and how many, then what each kind most
// likely means, one line each; "" when nothing was counted.
std::string LineErrorWords(const win32::LineErrorCounts& counts);
