#pragma once

#include <string>

#include "text/Unicode.h"

// Text as code points and back, for tests that spell out what the program
// must do character by character.
inline std::u32string Chars(const std::string& utf8) {
  std::u32string out;
  const char* end = utf8.data() + utf8.size();
  for (const char* p = utf8.data(); p < end;) {
    const std::size_t n = text::CharLength(p, end);
    out += text::Decode(p, n);
    p += n;
  }
  return out;
}

inline std::string Utf8(const std::u32string& chars) {
  std::string out;
  for (char32_t c : chars) {
    char bytes[4];
    out.append(bytes, text::Encode(c, bytes));
  }
  return out;
}
