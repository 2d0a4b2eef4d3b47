#include "shown_text/outside_text.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "shown_text/format_characters.h"
#include "utf8/utf8.h"

namespace {

// The next character of text at i as a code point, i moved past it; -1 for
// a byte that starts no well-formed character, i moved past that byte
// alone.
long NextCodePoint(const std::string& text, std::size_t& i) {
  char32_t point = 0;
  if (utf8::Decode(text, i, point)) return static_cast<long>(point);
  ++i;
  return -1;
}

// Characters that move the cursor, end a line, ring, erase, reorder or
// hide what follows, rather than show.
bool Steers(long point) {
  return point < 0x20 || (point >= 0x7F && point <= 0x9F) || point == 0x2028 || point == 0x2029 ||
         IsFormatCharacter(point);
}

// How many characters a piece shows: an escape its length, a character one.
std::size_t Width(const std::string& piece) {
  return piece.empty() || static_cast<unsigned char>(piece[0]) < 0x80 ? piece.size() : std::size_t{1};
}

std::string Escape(const char* format, unsigned value) {
  char text[12];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string OutsideText(const std::string& text, std::size_t limit) {
  // Each character as it is to be shown, so that a cut never splits one.
  std::vector<std::string> shown;
  std::size_t width = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const long point = NextCodePoint(text, i);
    std::string piece;
    if (point < 0) {
      piece = Escape("\\x%02x", static_cast<unsigned char>(text[start]));
    } else if (point < 0x80 && Steers(point)) {
      piece = Escape("\\x%02x", static_cast<unsigned>(point));
    } else if (Steers(point)) {
      piece = Escape(point > 0xFFFF ? "\\U%08x" : "\\u%04x", static_cast<unsigned>(point));
    } else {
      piece = text.substr(start, i - start);
    }
    width += Width(piece);
    shown.push_back(std::move(piece));
  }
  std::string result;
  if (width <= limit || limit < 8) {
    for (const std::string& piece : shown) result += piece;
    return result;
  }
  // A third of what shows is the end: a path's last folder and file name.
  const std::size_t tail_room = (limit - 1) / 3, head_room = limit - 1 - tail_room;
  std::size_t head = 0, used = 0;
  while (head < shown.size() && used + Width(shown[head]) <= head_room) used += Width(shown[head++]);
  std::size_t tail = shown.size();
  used = 0;
  while (tail > head && used + Width(shown[tail - 1]) <= tail_room) used += Width(shown[--tail]);
  for (std::size_t k = 0; k < head; ++k) result += shown[k];
  result += "…";
  for (std::size_t k = tail; k < shown.size(); ++k) result += shown[k];
  return result;
}
