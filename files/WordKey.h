#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/Unicode.h"

// WordKey: a word's length and the set of its letters, packed into 32 bits.
//
// The dictionary search tests every word of a letter's range against the input;
// most fail on their length or on a letter that one of the two lacks. With the
// key worked out once per word when the dictionary loads, that test is one or
// two comparisons on 4 bytes instead of a walk over the word's characters. A
// key only rules words out: a word that passes must still be checked character
// by character.
//
// Layout: bits 0–25 mark a–z, bit 26 any of A–Z, bit 27 any other character;
// a character past ASCII also marks one of bits 0–25, chosen by its code point,
// so that the words of other alphabets are told apart as a–z words are. The
// top 4 bits hold the length in characters, 15 meaning 15 or more (the input
// holds at most 10 characters). It does not count repeated letters.
namespace wordkey {

using Key32 = std::uint32_t;

inline constexpr Key32 kLetterBits = (Key32{1} << 28) - 1;
inline constexpr unsigned kLengthShift = 28;
inline constexpr Key32 kLengthBits = ~kLetterBits;
inline constexpr std::size_t kLengthCap = 15;

// While a list loads, its lines' bytes are gathered with the tables below: a
// byte of 0x80 or more gives kWide, which is not a key bit (it lies among the
// length bits). A line that has it is not ASCII, and its key is made from its
// characters instead (Letters).
inline constexpr Key32 kWide = Key32{1} << 31;

constexpr Key32 Bit(unsigned char c) {
  if (c >= 'a' && c <= 'z') return Key32{1} << (c - 'a');
  if (c >= 'A' && c <= 'Z') return Key32{1} << 26;
  if (c >= 0x80) return kWide;
  return Key32{1} << 27;
}

// The bits of a character past ASCII.
constexpr Key32 WideBits(char32_t c) {
  return Key32{1} << 27 | Key32{1} << (c % 26);
}

inline constexpr std::array<Key32, 256> kBits = [] {
  std::array<Key32, 256> bits{};
  for (unsigned c = 0; c < 256; ++c) bits[c] = Bit(static_cast<unsigned char>(c));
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

// The length as a key holds it.
constexpr std::size_t CappedLength(std::size_t n) {
  return n < kLengthCap ? n : kLengthCap;
}

// The bytes of `w` as the gathering tables see them.
constexpr Key32 Gather(std::string_view w) {
  Key32 mask = 0;
  for (char c : w) mask |= kBits[static_cast<unsigned char>(c)];
  return mask;
}

// The letter set of `w`, read as characters.
inline Key32 Letters(std::string_view w) {
  const Key32 bytes = Gather(w);
  if ((bytes & kWide) == 0) return bytes;
  Key32 mask = bytes & ~kWide & ~(Key32{1} << 27);
  const char* end = w.data() + w.size();
  for (const char* p = w.data(); p < end;) {
    const std::size_t n = text::CharLength(p, end);
    if (n > 1 || static_cast<unsigned char>(*p) >= 0x80) {
      mask |= WideBits(text::Decode(p, n));
    } else {
      mask |= kBits[static_cast<unsigned char>(*p)];
    }
    p += n;
  }
  return mask;
}

constexpr Key32 FromLetters(Key32 letters, std::size_t length) {
  return letters | static_cast<Key32>(CappedLength(length)) << kLengthShift;
}

inline Key32 Key(std::string_view w) {
  return FromLetters(Letters(w), text::IsAscii(w) ? w.size() : text::CountChars(w));
}

constexpr std::size_t Length(Key32 key) {
  return key >> kLengthShift;
}

}  // namespace wordkey
