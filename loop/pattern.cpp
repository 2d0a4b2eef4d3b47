/*
 * Makes the bytes that go round the loop and explains how the bytes that return differ from them.
 * Compare walks both strings together and, at each difference, looks for the place where they
 * agree again, which tells a swap, an insertion, a loss or a plain change. It leans on Pattern
 * never putting two equal bytes side by side.
 */
#include "loop/pattern.h"

#include <algorithm>
#include <cstdio>

std::string Pattern(std::size_t count, unsigned data_bits, std::uint32_t seed) {
  const unsigned mask = data_bits >= 8 ? 0xFFu : (1u << data_bits) - 1u;
  // A zero state would stay zero through the shifts, and the loop below, which skips repeats,
  // would never end.
  std::uint32_t state = seed == 0 ? 0x9E3779B9u : seed;
  std::string bytes;
  bytes.reserve(count);
  while (bytes.size() < count) {
    // xorshift32: cheap, and no short cycle within a run's length.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    const char byte = static_cast<char>((state >> 8) & mask);
    // With no equal neighbours sent, a repeated byte in what comes back was doubled on the way.
    // The skip also makes every swap of neighbours visible.
    if (!bytes.empty() && bytes.back() == byte) continue;
    bytes.push_back(byte);
  }
  return bytes;
}

namespace {

// How many bytes must agree after a difference for the walk to take it as
// found again.
constexpr std::size_t kAgree = 4;
// How far the walk looks for bytes lost in one place.
constexpr std::size_t kLostAtMost = 64;

bool AgreeFrom(const std::string& sent, std::size_t i, const std::string& received, std::size_t j) {
  std::size_t n = 0;
  while (n < kAgree && i + n < sent.size() && j + n < received.size()) {
    if (sent[i + n] != received[j + n]) return false;
    ++n;
  }
  // At an end, what is left agrees.
  return n == kAgree || i + n == sent.size() || j + n == received.size();
}

}  // namespace

Comparison Compare(const std::string& sent, const std::string& received) {
  Comparison result;
  result.sent = sent.size();
  result.received = received.size();
  std::size_t i = 0, j = 0;
  auto mark = [&] {
    // Keeps the first difference only. Until then both indexes advance together, so the two
    // offsets are equal.
    if (result.first_sent == std::string::npos) {
      result.first_sent = i;
      result.first_received = j;
    }
  };
  while (i < sent.size() && j < received.size()) {
    if (sent[i] == received[j]) {
      ++i;
      ++j;
      continue;
    }
    mark();
    // Tried first: sent "abcdef" and received "bacdef" would otherwise count as two changed bytes
    // instead of one swapped pair.
    if (i + 1 < sent.size() && j + 1 < received.size() && sent[i] == received[j + 1] && sent[i + 1] == received[j] &&
        AgreeFrom(sent, i + 2, received, j + 2)) {
      ++result.swapped;
      i += 2;
      j += 2;
      continue;
    }
    // The sent byte is found one place later, so received[j] is surplus. Sent 10 20 30, received
    // 10 10 20 30: the second 10 repeats the one before it and counts as doubled.
    if (AgreeFrom(sent, i, received, j + 1)) {
      if (j > 0 && received[j] == received[j - 1]) ++result.doubled;
      else ++result.extra;
      ++j;
      continue;
    }
    bool found = false;
    // Starts from the smallest gap, so the shortest loss that brings both sides back in step is
    // the one counted.
    for (std::size_t gap = 1; gap <= kLostAtMost && i + gap <= sent.size(); ++gap) {
      if (AgreeFrom(sent, i + gap, received, j)) {
        result.lost += gap;
        i += gap;
        found = true;
        break;
      }
    }
    if (found) continue;
    ++result.changed;
    ++i;
    ++j;
  }
  // One side may end without a mismatch; the offset then points at its end, which BytesAround
  // shows as [fin].
  if (i < sent.size() || j < received.size()) mark();
  result.lost += sent.size() - i;
  result.extra += received.size() - j;
  return result;
}

std::string BytesAround(const std::string& text, std::size_t offset, std::size_t around) {
  // The test keeps the unsigned subtraction from wrapping. For offset 10 and around 3, bytes 7 to
  // 13 are shown, with byte 10 in brackets.
  const std::size_t from = offset > around ? offset - around : 0;
  const std::size_t to = std::min(text.size(), offset + around + 1);
  std::string shown = from > 0 ? "… " : "";
  for (std::size_t k = from; k < to; ++k) {
    char hex[8];
    std::snprintf(hex, sizeof hex, k == offset ? "[%02x]" : "%02x", static_cast<unsigned char>(text[k]));
    if (k > from) shown += " ";
    shown += hex;
  }
  if (offset >= text.size()) shown += shown.empty() || shown == "… " ? "[fin]" : " [fin]";
  else if (to < text.size()) shown += " …";
  return shown;
}
