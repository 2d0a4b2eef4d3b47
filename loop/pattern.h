// The bytes that go round the loop, and what came back compared with them
// byte for byte. No Qt here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// count pseudo-random bytes that fit data bits (7: below 0x80), the same
// for the same seed: no run of a repeated byte, so that a doubled byte
// shows.
std::string Pattern(std::size_t count, unsigned data_bits, std::uint32_t seed);

// What came back against what was sent.
struct Comparison {
  std::size_t sent = 0, received = 0;
  std::size_t lost = 0;     // sent, never came back
  std::size_t changed = 0;  // came back other than sent
  std::size_t doubled = 0;  // came back twice
  std::size_t extra = 0;    // came back and was never sent
  std::size_t swapped = 0;  // pairs of neighbours that came back in each other's place
  // Where the first difference is, in the bytes sent and received; npos
  // when there is none.
  std::size_t first_sent = std::string::npos, first_received = std::string::npos;

  bool Clean() const { return lost == 0 && changed == 0 && doubled == 0 && extra == 0 && swapped == 0; }
};

// Walks both, finding its way back after each difference: a byte missing,
// changed, repeated, added, or two neighbours swapped.
Comparison Compare(const std::string& sent, const std::string& received);

// The bytes of text around offset in hexadecimal, the one at offset in
// brackets: "3a 4f [91] 2c 07"; "[fin]" past the end.
std::string BytesAround(const std::string& text, std::size_t offset, std::size_t around = 4);
