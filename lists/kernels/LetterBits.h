#pragma once

#include <array>
#include <cstdint>

// The letter bits of a word's key (WordKey.h) that each character gives:
// what a line kernel gathers byte by byte as it finds a line's end, and all
// of the key's layout a kernel needs, so the kernels need nothing of the
// loader's folder. The key's length and the key of a whole word are
// WordKey.h's, which builds on this; nothing here reads a line.
//
// Bits 0–25 mark a–z, bit 26 any of A–Z, bit 27 any other character; a
// character past ASCII also marks one of bits 0–25, chosen by its code point.
namespace wordkey {

using Key32 = std::uint32_t;

// A byte of 0x80 or more in kBits: not a key bit (it lies among the length
// bits), so the kernels can tell a line past ASCII by it.
inline constexpr Key32 kWide = Key32{1} << 31;

// The bits of a character past ASCII.
constexpr Key32 WideBits(char32_t c) {
  return Key32{1} << 27 | Key32{1} << (c % 26);
}

// The bits of each byte read as an ASCII character.
inline constexpr std::array<Key32, 256> kBits = [] {
  std::array<Key32, 256> bits{};
  for (unsigned c = 0; c < 256; ++c) {
    bits[c] = c >= 'a' && c <= 'z'   ? Key32{1} << (c - 'a')
              : c >= 'A' && c <= 'Z' ? Key32{1} << 26
              : c >= 0x80            ? kWide
                                     : Key32{1} << 27;
  }
  return bits;
}();

// The same bits, but 0 for the line ends LF and CR: one table lookup per byte
// both finds the end of a line and gathers the letters of its word.
inline constexpr std::array<Key32, 256> kLineBits = [] {
  std::array<Key32, 256> bits = kBits;
  bits['\n'] = 0;
  bits['\r'] = 0;
  return bits;
}();

}  // namespace wordkey
