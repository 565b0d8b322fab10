#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

// Flags: the flags of a spelling dictionary, as its affix file's FLAG line
// says they are written (one byte each, the default; two bytes each, `long`;
// decimal numbers separated by commas, `num`; one UTF-8 character each,
// `UTF-8`), read into numbers. A flag names an affix class or a property of a
// word (NEEDAFFIX, FORBIDDENWORD, ...). It does not know what a flag means.
namespace spelling {

using Flag = std::uint32_t;  // 0 is no flag

enum class FlagFormat : std::uint8_t { single, twoBytes, number, utf8 };

// Appends the flags written in `field` to `out`. Bytes that make no flag (an
// odd byte at the end of a `long` field, a number out of range) are left out.
void ReadFlags(std::string_view field, FlagFormat format, std::vector<Flag>& out);
// The first flag of `field`, or 0 when it holds none.
Flag ReadFlag(std::string_view field, FlagFormat format);

// Whether the sorted flags `flags` hold `f`.
inline bool HasFlag(const std::vector<Flag>& flags, Flag f) {
  if (flags.empty() || f == 0) return false;
  if (flags.size() <= 8) {
    for (const Flag x : flags) {
      if (x == f) return true;
    }
    return false;
  }
  return std::binary_search(flags.begin(), flags.end(), f);
}

}  // namespace spelling
