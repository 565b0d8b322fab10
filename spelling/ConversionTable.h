#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ConversionTable: an affix file's ICONV or OCONV table, applied to a word
// as the spelling library applies it: from the word's start, at each place
// the longest pattern that fits there is replaced and the reading goes on
// after it. A pattern with "_" first fits only at the start of the word,
// with "_" last only at its end. It does not read the file (AffixFile does)
// nor decide which tables are used for what (SpellingDictionary does); the
// ICONV table is held in InputConversion.
namespace spelling {

class ConversionTable {
 public:
  // Adds the pair `from` -> `to` (UTF-8, `from` with its "_" marks).
  void Add(std::string_view from, std::string_view to);
  bool Empty() const { return to_.empty(); }
  // Whether a pattern begins with `c`.
  bool Starts(char32_t c) const { return Next(0, c) != kNone; }
  // `word` converted, into `out`; false, leaving `out` as it was, when the
  // table changes nothing in it.
  bool Convert(std::string_view word, std::string& out) const;

 private:
  // What a pattern becomes where it fits anywhere, at the start, at the end,
  // and as the whole word; empty where the table says nothing.
  using To = std::array<std::string, 4>;
  // The patterns as a tree of their characters, so that the longest pattern
  // at a place is found in one walk over the word's next characters, however
  // many patterns there are: some tables (Korean's, a syllable each) have
  // eleven thousand. A node is a number; its branches are kept in one hash
  // table, by node and character, small enough to stay in the cache.
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  struct Branch {
    std::uint32_t from = kNone;  // the node it leaves; kNone: a free slot
    char32_t c = 0;
    std::uint32_t to = 0;
  };
  std::uint32_t Next(std::uint32_t node, char32_t c) const;
  void AddBranch(const Branch& branch);
  struct Found {
    std::size_t length = 0;
    const To* to = nullptr;
  };
  // The longest pattern that `rest` begins with; none (length 0) if none does.
  Found Longest(std::string_view rest) const;

  std::uint32_t nodes_ = 1;       // node 0 is the root
  std::vector<Branch> branches_;  // open addressing; size a power of two
  std::size_t branchCount_ = 0;
  std::vector<std::uint32_t> endOf_{kNone};  // by node: its pattern's index in to_
  std::vector<To> to_;
  std::array<bool, 256> firstByte_{};  // bytes that begin a pattern
};

}  // namespace spelling
