/*
 * Stores replacement pairs in a trie of code points and applies them to a word from left to right,
 * always taking the longest pattern that matches. The trie's branches live in one open-addressing
 * hash table keyed by node and character. Each node where a pattern ends holds one replacement per
 * fit: anywhere, at the start, at the end, or the whole word, marked in a pattern by a leading or
 * trailing underscore. firstByte_ lets Convert skip positions where no pattern begins.
 */
#include "spelling/ConversionTable.h"

#include <algorithm>

#include "text/Unicode.h"

namespace spelling {
namespace {

// Bit values combined by Add: underscores at both ends give kStart | kEnd, which is kWhole.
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
  // A pattern made only of underscores names no text and is dropped.
  if (from.empty()) return;
  firstByte_[static_cast<unsigned char>(from.front())] = true;
  std::uint32_t node = 0;
  for (std::size_t i = 0; i < from.size();) {
    std::size_t length = 0;
    const char32_t c = text::NextChar(from.data() + i, from.data() + from.size(), length);
    i += length;
    std::uint32_t next = Next(node, c);
    if (next == kNone) {
      next = nodes_++;
      endOf_.push_back(kNone);
      AddBranch({node, c, next});
    }
    node = next;
  }
  // A node gets its replacement slots the first time a pattern ends there; the same pattern with
  // the same fit, added again, overwrites the earlier replacement.
  if (endOf_[node] == kNone) {
    endOf_[node] = static_cast<std::uint32_t>(to_.size());
    to_.emplace_back();
  }
  to_[endOf_[node]][fit] = to;
}

namespace {

// Only the low byte of the character takes part, as it is passed as unsigned char. Characters that
// share it start at the same slot and are told apart by the probe's comparison.
std::size_t BranchSlot(std::uint32_t node, unsigned char byte, std::size_t mask) {
  return static_cast<std::size_t>(((std::uint64_t{node} << 8 | byte) * 0x9E3779B97F4A7C15u) >> 32) &
         mask;
}

}  // namespace

std::uint32_t ConversionTable::Next(std::uint32_t node, char32_t c) const {
  if (branches_.empty()) return kNone;
  // The table size is a power of two (64, then doubled), so the mask wraps the probe. It is kept
  // at most half full, so the probe always reaches an empty slot.
  const std::size_t mask = branches_.size() - 1;
  for (std::size_t i = BranchSlot(node, c, mask);; i = (i + 1) & mask) {
    const Branch& b = branches_[i];
    if (b.from == kNone) return kNone;
    if (b.from == node && b.c == c) return b.to;
  }
}

void ConversionTable::AddBranch(const Branch& branch) {
  // Growing when one more branch would pass half full; every old branch is put in again, so the
  // count restarts from zero.
  if ((branchCount_ + 1) * 2 > branches_.size()) {
    std::vector<Branch> old(std::max<std::size_t>(64, branches_.size() * 2));
    old.swap(branches_);
    branchCount_ = 0;
    for (const Branch& b : old) {
      if (b.from != kNone) AddBranch(b);
    }
  }
  const std::size_t mask = branches_.size() - 1;
  std::size_t i = BranchSlot(branch.from, branch.c, mask);
  while (branches_[i].from != kNone) i = (i + 1) & mask;
  branches_[i] = branch;
  ++branchCount_;
}

ConversionTable::Found ConversionTable::Longest(std::string_view rest) const {
  Found found;
  std::uint32_t node = 0;
  // Remembers the last node that ends a pattern: with "a" and "ab" and rest "abc", it returns
  // length 2.
  for (std::size_t i = 0; i < rest.size();) {
    std::size_t length = 0;
    node = Next(node, text::NextChar(rest.data() + i, rest.data() + rest.size(), length));
    if (node == kNone) break;
    i += length;
    if (endOf_[node] != kNone) found = {i, &to_[endOf_[node]]};
  }
  return found;
}

bool ConversionTable::Convert(std::string_view word, std::string& out) const {
  std::string converted;
  bool changed = false;
  std::size_t copied = 0;  // word[0, copied) is in `converted`
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (!firstByte_[static_cast<unsigned char>(word[i])]) continue;
    const Found p = Longest(word.substr(i));
    if (p.to == nullptr) continue;
    // As the library does: the most particular fit the pattern has words
    // for, falling back towards "anywhere" (an end fit never to a start one).
    const bool start = i == 0;
    std::size_t fit =
        i + p.length == word.size() ? (start ? kWhole : kEnd) : (start ? kStart : kAnywhere);
    while (fit != kAnywhere && (*p.to)[fit].empty()) {
      // A whole-word fit falls back through end and start to anywhere; an end fit away from the
      // start goes straight to anywhere. A pattern with only an anywhere replacement still
      // converts "ij" as a whole word.
      fit = fit == kEnd && !start ? kAnywhere : fit - 1;
    }
    const std::string& to = (*p.to)[fit];
    // An empty replacement counts as none, and the characters are kept.
    if (to.empty()) continue;
    converted.append(word.substr(copied, i - copied)).append(to);
    // Moves to the match's last byte, so the loop's ++i resumes just after it.
    i += p.length - 1;
    copied = i + 1;
    changed = true;
  }
  // `out` is left untouched when nothing was replaced.
  if (!changed) return false;
  converted.append(word.substr(copied));
  out = std::move(converted);
  return true;
}

}  // namespace spelling
