#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "files/spelling/ConversionTable.h"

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

  ConversionTable table_;
  // The patterns that change what they match, without their marks.
  std::vector<std::string> from_;
  std::array<bool, 256> firstByte_{};  // bytes that begin a pattern
  int firstBytes_ = 0;                 // how many such bytes
  char onlyFirst_ = 0;                 // the one, when there is one
};

}  // namespace spelling
