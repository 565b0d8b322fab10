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
  // The first or the last characters of a word, read once for the many
  // conditions the word meets: up to kMost, nearest the edge first.
  struct Edge {
    static constexpr int kMost = 8;
    char32_t chars[kMost];
    int count = 0;
    bool whole = false;    // the word has no more characters than these
    bool fromEnd = false;  // read from the end (EndOf)
  };
  // The first (last) `most` characters of `word`, at most Edge::kMost.
  static Edge StartOf(std::string_view word, int most = Edge::kMost);
  static Edge EndOf(std::string_view word, int most = Edge::kMost);

  // The condition written `utf8`; nullopt when a bracket is left open.
  static std::optional<Condition> Read(std::string_view utf8);

  // Whether the last (first) characters of `word` fit the places, one
  // character each; a word shorter than the condition does not fit.
  bool FitsEnd(std::string_view word) const;
  bool FitsStart(std::string_view word) const;
  // The same for `word` whose edge `edge` (EndOf or StartOf) was read before.
  bool FitsEnd(std::string_view word, const Edge& edge) const {
    if (places_.size() <= static_cast<std::size_t>(edge.count) || edge.whole) return Fits(edge);
    return FitsEnd(word);
  }
  bool FitsStart(std::string_view word, const Edge& edge) const {
    if (places_.size() <= static_cast<std::size_t>(edge.count) || edge.whole) return Fits(edge);
    return FitsStart(word);
  }
  // Whether every word fits (no places, or only dots).
  bool Always() const { return always_; }
  // How many characters the condition reads.
  int Places() const { return static_cast<int>(places_.size()); }
  // The characters the place `k` places in from the end (`end`) or from the
  // start allows, so that rules can be filed by them; nullopt when it allows
  // any but a few, or there is no such place.
  std::optional<std::u32string> CharsAt(int k, bool end) const;

 private:
  struct Place {
    enum class Kind : std::uint8_t { any, one, in, notIn } kind;
    char32_t c;            // for one
    std::u32string chars;  // for in and notIn
    bool Fits(char32_t x) const;
  };
  // Whether the places nearest the edge fit `edge`, all of them within it.
  bool Fits(const Edge& edge) const;

  std::vector<Place> places_;  // as written, first to last
  bool always_ = true;
};

}  // namespace spelling
