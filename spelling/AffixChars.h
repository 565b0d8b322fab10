#pragma once

#include <string>
#include <string_view>

#include "text/Unicode.h"

// How the spelling reader takes an affix file's text apart, a character at a
// time, in one place: as UTF-8, where a byte that belongs to no well-formed
// character stands for itself, as U+DC00 plus the byte (a code point no word
// holds). A file whose SET does not say its real encoding then still compares
// byte for byte with itself: its flags, conditions and strip strings match as
// their bytes do.
namespace spelling {

using text::StrayByte;

// The character at `p`, before `end`; moves `p` past it.
inline char32_t NextAffixChar(const char*& p, const char* end) {
  std::size_t length;
  const char32_t c = text::NextChar(p, end, length);
  const char32_t read = c == text::kNotUtf8 ? StrayByte(*p) : c;
  p += length;
  return read;
}

// The characters of `s`.
inline std::u32string AffixChars(std::string_view s) {
  std::u32string out;
  for (const char *p = s.data(), *end = p + s.size(); p < end;)
    out.push_back(NextAffixChar(p, end));
  return out;
}

}  // namespace spelling
