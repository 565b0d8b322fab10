/*
 * Keeps a set of code points and strips them from UTF-8 text, decoding each character and copying
 * only those not in the set.
 */
#include "spelling/IgnoredCharacters.h"

#include "text/Unicode.h"

namespace spelling {

void IgnoredCharacters::Set(std::string_view utf8) {
  chars_.clear();
  const char* p = utf8.data();
  const char* end = p + utf8.size();
  while (p < end) {
    std::size_t length;
    const char32_t c = text::NextChar(p, end, length);
    if (c != text::kNotUtf8) chars_.push_back(c);
    p += length;
  }
}

void IgnoredCharacters::RemoveFrom(std::string& s) const {
  if (chars_.empty()) return;
  std::string kept;
  const char* p = s.data();
  const char* end = p + s.size();
  while (p < end) {
    std::size_t length;
    const char32_t c = text::NextChar(p, end, length);
    // Bytes that are not UTF-8 are always kept, copied for the length NextChar reports.
    if (c == text::kNotUtf8 || chars_.find(c) == std::u32string::npos) kept.append(p, length);
    p += length;
  }
  s = std::move(kept);
}

}  // namespace spelling
