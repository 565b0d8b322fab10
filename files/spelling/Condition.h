#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Condition: what the end of a word (for a suffix) or its start (for a
// prefix) must look like before an affix rule applies, as an affix file
// writes it: a run of places, each "." (any character), "[abc]" (one of
// them), "[^abc]" (none of them) or a character standing for itself. A
// place is a character, not a byte. It does not strip or add anything.
namespace spelling {

class Condition {
 public:
  // The condition written `utf8`; nullopt when a bracket is left open.
  static std::optional<Condition> Read(std::string_view utf8);

  // Whether the last (first) characters of `word` fit the places, one
  // character each; a word shorter than the condition does not fit.
  bool FitsEnd(std::string_view word) const;
  bool FitsStart(std::string_view word) const;
  // Whether every word fits (no places, or only dots).
  bool Always() const { return always_; }
  // The characters the last place (`end`) or the first allows, so that rules
  // can be filed by them; nullopt when it allows any but a few, or there is
  // no place.
  std::optional<std::u32string> EdgeChars(bool end) const;

 private:
  struct Place {
    enum class Kind : std::uint8_t { any, one, in, notIn } kind;
    char32_t c;            // for one
    std::u32string chars;  // for in and notIn
    bool Fits(char32_t x) const;
  };
  std::vector<Place> places_;
  bool always_ = true;
};

}  // namespace spelling
