#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// ConversionTable: an affix file's ICONV or OCONV table, applied to a word
// as the spelling library applies it: from the word's start, at each place
// the longest pattern that fits there is replaced and the reading goes on
// after it. A pattern with "_" first fits only at the start of the word,
// with "_" last only at its end. It does not read the file (AffixFile does)
// nor decide which tables are used for what (SpellingDictionary does).
namespace spelling {

class ConversionTable {
 public:
  // Adds the pair `from` -> `to` (UTF-8, `from` with its "_" marks).
  void Add(std::string_view from, std::string_view to);
  bool Empty() const { return byText_.empty(); }
  // `word` converted, into `out`; false, leaving `out` as it was, when the
  // table changes nothing in it.
  bool Convert(std::string_view word, std::string& out) const;

 private:
  // What a pattern becomes where it fits anywhere, at the start, at the end,
  // and as the whole word; empty where the table says nothing.
  using To = std::array<std::string, 4>;
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Patterns = std::unordered_map<std::string, To, Hash, std::equal_to<>>;
  // The longest pattern that `rest` begins with, or null. Looked up by each
  // length the patterns have rather than pattern by pattern: some tables
  // (Korean's, a syllable each) have eleven thousand.
  const Patterns::value_type* Longest(std::string_view rest) const;

  Patterns byText_;
  std::vector<std::size_t> lengths_;   // of the patterns, each once, longest first
  std::array<bool, 256> firstByte_{};  // bytes that begin a pattern
};

}  // namespace spelling
