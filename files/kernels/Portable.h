#pragma once

#include <cstddef>
#include <string_view>

#include "files/WordKey.h"
#include "text/Unicode.h"

// PortableKernel: the line kernel for any CPU, and the reference every other
// kernel is tested against (kernels/LineKernel.h).
//
// One table look-up a byte (wordkey::kLineBits) both finds the end of a line
// and gathers its letters; a line past ASCII is read character by character,
// with the program's text rules. It uses no instruction-set extension and
// never reads past a line's end, so it also serves lines that have no
// readable bytes after them (DictionaryBuilder::Add).
struct PortableKernel {
  static constexpr const char* kName = "portable";

  static void Prepare() {}

  [[gnu::always_inline]] static std::size_t Line(const unsigned char* p, wordkey::Key32& letters) {
    const unsigned char* q = p;
    wordkey::Key32 mask = 0;
    for (wordkey::Key32 bit; (bit = wordkey::kLineBits[*q]) != 0; ++q) mask |= bit;
    letters = mask;
    return static_cast<std::size_t>(q - p);
  }

  // Reads the line a character at a time; it is in normal form C when no
  // character can change or join the one before it. `gathered` is not needed.
  static bool ScanWide(std::string_view line, wordkey::Key32 /*gathered*/, std::size_t& chars,
                       wordkey::Key32& letters, bool& normal) {
    const char* p = line.data();
    const char* const end = p + line.size();
    normal = true;
    chars = 0;
    letters = 0;
    while (p < end) {
      const auto b = static_cast<unsigned char>(*p);
      ++chars;
      if (b < 0x80) {
        letters |= wordkey::kBits[b];
        ++p;
        continue;
      }
      std::size_t n;
      const char32_t c = text::NextChar(p, end, n);
      if (c == text::kNotUtf8) return false;
      letters |= wordkey::WideBits(c);
      normal &= text::HasNfcBoundaryBefore(c);
      p += n;
    }
    return true;
  }
};
