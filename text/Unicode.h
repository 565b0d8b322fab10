#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The character rules of the program's text, in one place: words are Unicode
// text held as UTF-8, and a letter is a character (a code point), never a byte.
//
// What UTF-8 itself defines (where a character starts and ends, whether bytes
// are well formed) is worked out here; what Unicode defines (which characters
// are lower-case letters, normal form C) comes from ICU, looked up once per
// character and kept. It knows nothing of files, words lists or the window.
//
// Every function takes any bytes without harm: a byte that does not begin a
// well-formed sequence counts as a character of its own, so a string that is
// not UTF-8 still splits, counts and arranges the same way everywhere.
namespace text {

constexpr bool IsContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// The length of a well-formed sequence starting at `p` (2 to 4 bytes, `p`
// being a byte of 0x80 or more), or 0 when the bytes there are not one.
std::size_t SequenceLength(const char* p, const char* end);

// The bytes of the character that starts at `p` (p < end).
inline std::size_t CharLength(const char* p, const char* end) {
  if (static_cast<unsigned char>(*p) < 0x80) return 1;
  const std::size_t n = SequenceLength(p, end);
  return n == 0 ? 1 : n;
}

// The code point a byte that belongs to no well-formed character stands for:
// U+DC00 plus the byte (U+DC80 to U+DCFF), as such bytes are commonly
// escaped, so it equals no real character.
constexpr char32_t StrayByte(char byte) {
  return 0xDC00u + static_cast<unsigned char>(byte);
}

// The code point of the character of `length` bytes (from CharLength) at `p`;
// a byte that stands for itself gives its StrayByte.
char32_t Decode(const char* p, std::size_t length);

// Writes the UTF-8 of `c` (at most 4 bytes) and returns its length.
std::size_t Encode(char32_t c, char* out);

// Characters in `s`.
std::size_t CountChars(std::string_view s);
// The bytes of the first `chars` characters of `s` (all of `s` if it has fewer):
// where to cut it without cutting a character.
std::size_t PrefixBytes(std::string_view s, std::size_t chars);

// --- Unicode properties ----------------------------------------------------

namespace detail {
// What ICU says of each character of the Basic Multilingual Plane, asked once
// and kept: a word list asks about the same few dozen characters over and
// over. 0 for a character not asked about yet.
enum : std::uint8_t { kKnown = 1, kLower = 2, kBoundary = 4, kCaseless = 8 };
inline std::uint8_t properties[0x10000] = {};
std::uint8_t Ask(char32_t c);
inline std::uint8_t Properties(char32_t c) {
  if (c < 0x10000) {
    const std::uint8_t p = properties[c];
    if (p != 0) return p;
  }
  return Ask(c);
}
}  // namespace detail

// Whether `c` is a lower-case letter (general category Ll) of any alphabet.
inline bool IsLowerLetter(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z';
  return (detail::Properties(c) & detail::kLower) != 0;
}

// Whether `c` is a letter of a script without case (general category Lo or
// Lm: Hebrew, Arabic, the Indic scripts, Thai, Hangul, kana, Han, ...), which
// is neither a capital nor a lower-case letter.
inline bool IsCaselessLetter(char32_t c) {
  if (c < 0x80) return false;
  return (detail::Properties(c) & detail::kCaseless) != 0;
}

// Whether normal form C leaves `c` alone and never joins it to what comes
// before it. A string whose every character is so is in normal form C already.
inline bool HasNfcBoundaryBefore(char32_t c) {
  // Below the combining diacritical marks every character is so.
  return c < 0x300 || (detail::Properties(c) & detail::kBoundary) != 0;
}

inline constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// The next character of `p` (p < end): its code point, and its length in
// `length`; kNotUtf8 for bytes that are not well-formed UTF-8, with `length`
// 1. The common two-byte case is worked out here, the rest by SequenceLength.
inline char32_t NextChar(const char* p, const char* end, std::size_t& length) {
  const auto b = static_cast<unsigned char>(p[0]);
  if (b < 0x80) {
    length = 1;
    return b;
  }
  if (b >= 0xC2 && b <= 0xDF && end - p >= 2 && IsContinuation(static_cast<unsigned char>(p[1]))) {
    length = 2;
    return (char32_t{b & 0x1Fu} << 6) | (static_cast<unsigned char>(p[1]) & 0x3Fu);
  }
  length = SequenceLength(p, end);
  if (length == 0) {
    length = 1;
    return kNotUtf8;
  }
  return Decode(p, length);
}

// Whether `s` holds an upper-case or title-case letter (general category Lu
// or Lt) of any alphabet.
bool HasCapital(std::string_view s);

// `s` in normal form C. Bytes that are not UTF-8 become U+FFFD.
std::string ToNfc(std::string_view s);

}  // namespace text
