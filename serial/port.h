// What the port's handlers share (the port itself is the window's state:
// ui/window_state.h).
#pragma once

// The byte that ends a frame: the CR that a send appends. "OK" also writes
// it into the block as the event character, which nothing waits for:
// SetCommMask only records its mask.
constexpr char kEndOfFrame = '\r';
