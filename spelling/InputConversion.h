#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// InputConversion: the affix file's ICONV table, which the spelling library
// applies to a word before it looks it up (a typographic apostrophe read as
// ', a ligature as its letters, a decomposed letter as the composed one).
// A dictionary form that the table would change is never looked up as it
// is, so it is not a word of the dictionary on its own. This tells such
// forms; it does not convert anything.
namespace spelling {

class InputConversion {
 public:
  // Adds the pair `from` -> `to` (UTF-8). A pattern's "_" marks of the start
  // or end of a word are taken as "anywhere", which tells more forms apart,
  // never fewer.
  void Add(std::string from, std::string to);
  // Whether the table would change `form`.
  bool Changes(std::string_view form) const { return !from_.empty() && ChangesSome(form); }

 private:
  bool ChangesSome(std::string_view form) const;

  std::vector<std::string> from_;
  std::array<bool, 256> firstByte_{};  // bytes that begin a pattern
  int firstBytes_ = 0;                 // how many such bytes
  char onlyFirst_ = 0;                 // the one, when there is one
};

}  // namespace spelling
