/*
 * Stores conversion pairs by pattern text, each with up to four replacements by where it fits, and
 * rewrites words left to right. Add turns the "_" marks into a fit and keeps the lengths and first
 * bytes; Convert skips bytes that begin no pattern, asks Longest for the longest pattern there,
 * then picks a replacement by fit.
 */
#include "files/spelling/ConversionTable.h"

#include <algorithm>

namespace spelling {
namespace {

// kWhole is kStart | kEnd, so "_ab_" sets both bits.
enum Fit : std::size_t { kAnywhere = 0, kStart = 1, kEnd = 2, kWhole = 3 };

}  // namespace

void ConversionTable::Add(std::string_view from, std::string_view to) {
  std::size_t fit = kAnywhere;
  if (!from.empty() && from.front() == '_') {
    from.remove_prefix(1);
    fit |= kStart;
  }
  if (!from.empty() && from.back() == '_') {
    from.remove_suffix(1);
    fit |= kEnd;
  }
  if (from.empty()) return;
  auto it = byText_.find(from);
  if (it == byText_.end()) {
    it = byText_.emplace(std::string(from), To{}).first;
    const auto at =
        std::lower_bound(lengths_.begin(), lengths_.end(), from.size(), std::greater<>());
    // lengths_ stays sorted longest first without duplicates, which lets Longest stop at its first
    // hit.
    if (at == lengths_.end() || *at != from.size()) lengths_.insert(at, from.size());
    firstByte_[static_cast<unsigned char>(from.front())] = true;
  }
  // Adding the same pattern with the same fit again replaces the earlier `to`.
  it->second[fit] = to;
}

const ConversionTable::Patterns::value_type* ConversionTable::Longest(std::string_view rest) const {
  for (const std::size_t length : lengths_) {
    if (length > rest.size()) continue;
    const auto it = byText_.find(rest.substr(0, length));
    if (it != byText_.end()) return &*it;
  }
  return nullptr;
}

bool ConversionTable::Convert(std::string_view word, std::string& out) const {
  std::string converted;
  bool changed = false;
  std::size_t copied = 0;  // word[0, copied) is in `converted`
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (!firstByte_[static_cast<unsigned char>(word[i])]) continue;
    const auto* p = Longest(word.substr(i));
    if (p == nullptr) continue;
    const std::string& text = p->first;
    // As the library does: the most particular fit the pattern has words
    // for, falling back towards "anywhere" (an end fit never to a start one).
    const bool start = i == 0;
    std::size_t fit =
        i + text.size() == word.size() ? (start ? kWhole : kEnd) : (start ? kStart : kAnywhere);
    while (fit != kAnywhere && p->second[fit].empty()) {
      // Fallback: whole tries end, start, then anywhere; a match at the end but not the start goes
      // from end straight to anywhere.
      fit = fit == kEnd && !start ? kAnywhere : fit - 1;
    }
    const std::string& to = p->second[fit];
    // An empty result means no replacement here; reading goes on from the next byte.
    if (to.empty()) continue;
    converted.append(word.substr(copied, i - copied)).append(to);
    i += text.size() - 1;
    copied = i + 1;
    changed = true;
  }
  if (!changed) return false;
  converted.append(word.substr(copied));
  out = std::move(converted);
  return true;
}

}  // namespace spelling
