#pragma once

#include <string>
#include <string_view>

// IgnoredCharacters: the affix file's IGNORE characters (Arabic or Hebrew
// vowel marks, say), which the spelling library leaves out of dictionary
// words, affixes and the words it checks alike; so the dictionary's forms
// are its words without them. Characters, not bytes.
namespace spelling {

class IgnoredCharacters {
 public:
  // The characters of `utf8` are the ones left out.
  void Set(std::string_view utf8);
  bool Empty() const { return chars_.empty(); }
  // Leaves them out of `s` (UTF-8).
  void RemoveFrom(std::string& s) const;

 private:
  std::u32string chars_;
};

}  // namespace spelling
