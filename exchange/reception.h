// The frame that a reception takes from the line.
#pragma once

#include "win32/win32.h"

// What one read takes at most.
constexpr DWORD kFrameBytes = 100;
