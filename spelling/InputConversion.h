#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "spelling/ConversionTable.h"

// InputConversion: the affix file's ICONV table, which the spelling library
// applies to a word before it looks it up (a typographic apostrophe read as
// ', a ligature as its letters, a decomposed letter as the composed one).
// It holds the table's pairs once, and answers two questions of them: what
// a word becomes (ConversionTable), and whether a dictionary form would
// change at all. A form that the table would change is never looked up as
// it is, so it is not a word of the dictionary on its own. It does not read
// the file (AffixFile does).
namespace spelling {

class InputConversion {
 public:
  // Adds the pair `from` -> `to` (UTF-8, `from` with its "_" marks).
  void Add(std::string_view from, std::string_view to);
  // Whether the table would change `form`. A pattern's "_" marks of the
  // start or end of a word are taken as "anywhere" here, which tells more
  // forms apart, never fewer.
  bool Changes(std::string_view form) const { return !from_.empty() && ChangesSome(form); }
  // `word` converted, into `out`; false, leaving `out` as it was, when the
  // table changes nothing in it.
  bool Convert(std::string_view word, std::string& out) const { return table_.Convert(word, out); }

 private:
  bool ChangesSome(std::string_view form) const;

  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

  ConversionTable table_;
  // The patterns that change what they match, without their marks, chained
  // by their first byte: a form's byte is compared only with the patterns it
  // may begin (fr's table has forty, most beginning with a vowel).
  std::vector<std::string> from_;
  std::vector<std::uint32_t> sameFirst_;  // by pattern: the next with its first byte
  // By byte: the last pattern it begins, or kNone.
  std::array<std::uint32_t, 256> firstWith_ = [] {
    std::array<std::uint32_t, 256> none;
    none.fill(kNone);
    return none;
  }();
  int firstBytes_ = 0;  // how many bytes begin a pattern
  char onlyFirst_ = 0;  // the one, when there is one
};

}  // namespace spelling
