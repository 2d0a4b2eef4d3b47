// Text from outside the program (USB strings, process names, names found
// in the port map's folder, link targets, paths), made fit to show on a
// terminal or in a message box: it can neither steer the terminal nor
// forge a line, and it cannot take the whole screen. No Qt here.
#pragma once

#include <cstddef>
#include <string>

// How many characters of one outside text are shown at most.
constexpr std::size_t kOutsideTextLimit = 160;

// text as UTF-8 that shows every character of it: control characters (C0,
// DEL, C1), the line and paragraph separators and the invisible format
// characters, bidirectional controls among them, become escapes ("\x1b",
// "\u202e", "\U000e0041"), each byte that is not UTF-8
// "\xff"; anything else stays as it is. A text longer than limit characters
// is cut in its middle, "…" standing for what is left out, so that both the
// start and the end of a path show. Showing a shown text again changes
// nothing.
std::string OutsideText(const std::string& text, std::size_t limit = kOutsideTextLimit);
