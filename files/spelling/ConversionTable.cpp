#include "files/spelling/ConversionTable.h"

namespace spelling {
namespace {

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
  for (Pattern& p : patterns_) {
    if (p.text == from) {
      p.to[fit] = to;
      return;
    }
  }
  Pattern p{std::string(from), {}};
  p.to[fit] = to;
  patterns_.push_back(std::move(p));
  firstByte_[static_cast<unsigned char>(from.front())] = true;
}

const ConversionTable::Pattern* ConversionTable::Longest(std::string_view rest) const {
  const Pattern* longest = nullptr;
  for (const Pattern& p : patterns_) {
    if (rest.substr(0, p.text.size()) == p.text &&
        (longest == nullptr || p.text.size() > longest->text.size())) {
      longest = &p;
    }
  }
  return longest;
}

bool ConversionTable::Convert(std::string_view word, std::string& out) const {
  std::string converted;
  bool changed = false;
  std::size_t copied = 0;  // word[0, copied) is in `converted`
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (!firstByte_[static_cast<unsigned char>(word[i])]) continue;
    const Pattern* p = Longest(word.substr(i));
    if (p == nullptr) continue;
    // As the library does: the most particular fit the pattern has words
    // for, falling back towards "anywhere" (an end fit never to a start one).
    const bool start = i == 0;
    std::size_t fit =
        i + p->text.size() == word.size() ? (start ? kWhole : kEnd) : (start ? kStart : kAnywhere);
    while (fit != kAnywhere && p->to[fit].empty()) {
      fit = fit == kEnd && !start ? kAnywhere : fit - 1;
    }
    const std::string& to = p->to[fit];
    if (to.empty()) continue;
    converted.append(word.substr(copied, i - copied)).append(to);
    i += p->text.size() - 1;
    copied = i + 1;
    changed = true;
  }
  if (!changed) return false;
  converted.append(word.substr(copied));
  out = std::move(converted);
  return true;
}

}  // namespace spelling
