/*
 * Turns a flag field into a sorted list of flags with each flag once, either read directly or
 * looked up in AF's numbered sets, and checks a word's flags against the special ones.
 */
#include "spelling/AffixRules.h"

#include <algorithm>
#include <charconv>

namespace spelling {

void AffixRules::ReadFlagField(std::string_view field, std::vector<Flag>& out) const {
  out.clear();
  if (aliases.empty()) {
    ReadFlags(field, format, out);
  } else {
    // With AF the field is the number of a set (an unknown number, none).
    std::size_t n = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), n);
    // from_chars stops at the first non-digit, so "3x" still names set 3; a number of 0, a number
    // past the last set, or a field without digits gives no flags.
    if (error == std::errc{} && end != field.data() && n >= 1 && n <= aliases.size()) {
      out = aliases[n - 1];
    }
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  // After sorting, a 0 (no flag) can only stand first, and unique has left at most one.
  if (!out.empty() && out.front() == 0) out.erase(out.begin());
}

bool AffixRules::Refused(const std::vector<Flag>& flags) const {
  return HasFlag(flags, forbidden) || (forbidWarn && HasFlag(flags, warn));
}

bool AffixRules::NeedsAffix(const std::vector<Flag>& flags) const {
  return HasFlag(flags, needAffix);
}

}  // namespace spelling
