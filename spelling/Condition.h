#pragma once

#include <algorithm>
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
  // The characters of a word read from one edge inwards, each decoded when a
  // condition first asks for it and kept for the next condition.
  class Edge {
   public:
    static constexpr char32_t kPast = 0xFFFFFFFF;  // no character there
    static constexpr int kMost = 16;               // characters kept
    Edge(std::string_view word, bool fromEnd)
        : begin_(word.data()),
          end_(word.data() + word.size()),
          at_(fromEnd ? end_ : begin_),
          fromEnd_(fromEnd) {}
    // Character `i` from the edge (0 nearest it; below kMost), or kPast.
    char32_t At(int i) {
      while (count_ <= i) {
        if (!Next()) return kPast;
      }
      return chars_[i];
    }
    std::string_view Word() const { return {begin_, static_cast<std::size_t>(end_ - begin_)}; }

   private:
    bool Next();
    const char* begin_;
    const char* end_;
    const char* at_;  // where the next character starts (or ends, from the end)
    bool fromEnd_;
    int count_ = 0;
    char32_t chars_[kMost];
  };

  // What makes a condition as written no condition.
  enum class Error : std::uint8_t {
    none,
    bracketLeftOpen,  // "[" with no "]" after it
  };
  // The condition written `utf8`; nullopt, with `error` saying why, when it
  // is malformed.
  static std::optional<Condition> Read(std::string_view utf8, Error& error);
  // What `error` says of the condition it was found in, in words to follow
  // the condition ("leaves [ open").
  static const char* Says(Error error);

  // Whether the characters of a word's edge, read from the end (`fromEnd`)
  // or from the start, fit the places, one character each; a word shorter
  // than the condition does not fit. The edge is read once for every
  // condition the word meets.
  bool Fits(Edge& edge, bool fromEnd) const {
    // No places, or a lone dot (the commonest condition): no character of
    // the word needs decoding.
    if (places_.empty()) return true;
    if (places_.size() == 1 && always_) return !edge.Word().empty();
    return PlacesFit(edge, fromEnd);
  }
  // The characters the place `k` places in from the end (`end`) or from the
  // start allows, so that rules can be filed by them; nullopt when it allows
  // any but a few, or there is no such place.
  std::optional<std::u32string> CharsAt(int k, bool end) const;

 private:
  struct Place {
    enum class Kind : std::uint8_t { any, one, in, notIn } kind;
    char32_t c;            // for one
    std::u32string chars;  // for in and notIn: sorted, each once
    bool In(char32_t x) const {
      if (chars.size() <= 16) {
        for (const char32_t y : chars) {
          if (x == y) return true;
        }
        return false;
      }
      return std::binary_search(chars.begin(), chars.end(), x);
    }
    bool Fits(char32_t x) const {
      switch (kind) {
        case Kind::any:
          return true;
        case Kind::one:
          return x == c;
        case Kind::in:
          return In(x);
        case Kind::notIn:
          return !In(x);
      }
      return false;
    }
  };

  bool PlacesFit(Edge& edge, bool fromEnd) const;

  std::vector<Place> places_;  // as written, first to last
  bool always_ = true;         // every word with enough characters fits: only dots
};

}  // namespace spelling
