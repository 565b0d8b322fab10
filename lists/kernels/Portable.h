#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "lists/kernels/LetterBits.h"
#include "lists/kernels/LineKernel.h"
#include "text/Unicode.h"

// PortableKernel: the line kernel for any CPU, and the reference every other
// kernel is tested against (LineKernel.h).
//
// It reads a line a character at a time, ASCII and two-byte characters alike
// without a branch between them: each is one look-up by its code point in a
// table of the characters below U+0800 (their key bits, and whether normal
// form C may change them or join them to the character before), made from
// the text rules once. A block all in ASCII is read a byte at a time, one
// look-up (wordkey::kLineBits) both finding the line end and gathering. It
// works out lines of any length; only a character of three or four bytes,
// bad UTF-8 or a character normal form C may change makes a line rare. It
// uses no instruction-set extension.
struct PortableKernel {
  static constexpr const char* kName = "portable";
  static constexpr wordkey::Key32 kMayChange = wordkey::kWide;

  static std::size_t Line(const unsigned char* p, LineFacts& facts) {
    const auto& table = Table();
    const unsigned char* q = p;
    wordkey::Key32 letters = 0;
    std::uint32_t chars = 0;
    bool bad = false;
    // A character a step, ASCII or two bytes alike, without a branch; any
    // other byte past ASCII is a step of one that makes the line rare.
    for (; *q != '\n' && *q != '\r'; ++chars) {
      const bool pair = q[0] >= 0xC2 && q[0] <= 0xDF && (q[1] & 0xC0) == 0x80;
      const unsigned c = pair ? (q[0] & 0x1Fu) << 6 | (q[1] & 0x3Fu) : q[0];
      bad |= q[0] >= 0x80 && !pair;
      letters |= table[c];
      q += pair ? 2 : 1;
    }
    facts.letters = letters & ~kMayChange;
    facts.chars = chars;
    facts.first = p[0] < 0x80 ? p[0] : (char32_t{p[0] & 0x1Fu} << 6) | (p[1] & 0x3Fu);
    facts.rare = bad || (letters & kMayChange) != 0;
    return static_cast<std::size_t>(q - p);
  }

  // The bytes from `p` up to the first LF or CR: for a line longer than a
  // SIMD kernel reads at once, which the text rules read.
  static std::size_t End(const unsigned char* p) {
    const unsigned char* q = p;
    while (*q != '\n' && *q != '\r') ++q;
    return static_cast<std::size_t>(q - p);
  }

  [[gnu::always_inline]] static std::size_t AsciiLine(const unsigned char* p, LineFacts& facts) {
    const unsigned char* q = p;
    wordkey::Key32 letters = 0;
    for (wordkey::Key32 bit; (bit = wordkey::kLineBits[*q]) != 0; ++q) letters |= bit;
    const auto length = static_cast<std::size_t>(q - p);
    facts.letters = letters;
    facts.chars = static_cast<std::uint32_t>(length);
    facts.first = p[0];
    facts.rare = false;
    return length;
  }

  // Eight bytes at a time.
  static bool AllAscii(const unsigned char* p, std::size_t n) {
    std::uint64_t any = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      any |= word;
    }
    for (; i < n; ++i) any |= p[i];
    return (any & 0x8080808080808080u) == 0;
  }

  // Reads any line a character at a time: how many it has, their key bits,
  // and whether the line is in normal form C already (it is when no character
  // can change or join the one before it). False when the line is not UTF-8.
  static bool ReadChars(std::string_view line, std::size_t& chars, wordkey::Key32& letters,
                        bool& normal) {
    const char* p = line.data();
    const char* const end = p + line.size();
    normal = true;
    chars = 0;
    letters = 0;
    while (p < end) {
      std::size_t n;
      const char32_t c = text::NextChar(p, end, n);
      if (c == text::kNotUtf8) return false;
      ++chars;
      letters |= c < 0x80 ? wordkey::kBits[c] : wordkey::WideBits(c);
      normal &= text::HasNfcBoundaryBefore(c);
      p += n;
    }
    return true;
  }

 private:
  using CharTable = std::array<wordkey::Key32, 0x800>;
  // Made the first time it is asked for; asked once a line, not once a
  // character (it checks that it is made).
  static const CharTable& Table() {
    static const CharTable table = [] {
      CharTable t{};
      for (char32_t c = 0; c < 0x80; ++c) t[c] = wordkey::kBits[c];
      for (char32_t c = 0x80; c < 0x800; ++c) {
        t[c] = wordkey::WideBits(c) | (text::HasNfcBoundaryBefore(c) ? 0 : kMayChange);
      }
      return t;
    }();
    return table;
  }
};
