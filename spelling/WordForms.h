#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "spelling/AffixRules.h"

// WordForms: the forms one dictionary word makes by its affix rules, each a
// word on its own: the word itself, with a suffix, with a suffix and a
// second suffix (one the first suffix's continuation allows), with a prefix,
// and with a prefix and suffixes together where both classes may combine (or
// one's continuation allows the other).
//
// Here "suffix" and "prefix" name the two sides of a word as most affix
// files have them: the side that takes up to two affixes, and the side that
// takes one. With COMPLEXPREFIXES the sides turn round (two prefixes and one
// suffix), and what this class calls a suffix is put at the word's start;
// AffixRule::prefix and Rules::prefix say which edge a rule works at. Where a
// prefix and suffixes make one form (a cross product) the suffixes are the
// inner affixes, put on the stem first, and the prefix the outer one, put on
// what they make.
//
// A form is left out when it is not a word on its own: an affix that needs
// another (NEEDAFFIX) with none, one that exists only inside compounds
// (ONLYINCOMPOUND), a circumfix without its other half (CIRCUMFIX). Whether
// the word itself may stand alone or take affixes is the caller's to say
// (it depends on the word's other entries). It does not remove repeats, nor
// know where words come from or go.
namespace spelling {

class FormSink {
 public:
  virtual void Form(std::string_view form) = 0;

 protected:
  ~FormSink() = default;
};

class WordForms {
 public:
  // Files the rules of `rules` for Make. `serve`, if given, is called every
  // few tens of thousands of rules' keys filed (a window's events); when it
  // returns false the filing stops there, Stopped() says so, and no form
  // should be asked for.
  explicit WordForms(const AffixRules& rules, const std::function<bool()>& serve = {});
  bool Stopped() const { return stopped_; }

  // Classes a word's other entries bar from its forms (SpellingDictionary):
  // `always` from every form, `alone` from forms with a prefix alone.
  // (A rule whose own flags refuse its forms is AffixRule::refused.)
  struct Barred {
    std::vector<Flag> always, alone;  // sorted
  };
  // Which affixed forms Make hands out: none, all, or only those with a
  // prefix, for a caller that keeps no form beginning (ending, with
  // COMPLEXPREFIXES) as the stem does.
  enum class Affixed : std::uint8_t { none, all, withPrefix };
  // Hands `sink` the forms of `stem` (UTF-8) with flags `flags` (sorted):
  // `stem` itself when `alone`, and the affixed forms `affixed` names, but
  // none that `barred` rules out.
  void Make(std::string_view stem, const std::vector<Flag>& flags, bool alone, Affixed affixed,
            const Barred& barred, FormSink& sink);

 private:
  // The two edges of a word, each read as far as the rules it meets ask, once.
  class Edges {
   public:
    explicit Edges(std::string_view word) : start_(word, false), end_(word, true) {}
    Condition::Edge& Start() { return start_; }
    Condition::Edge& End() { return end_; }

   private:
    Condition::Edge start_, end_;
  };
  // A class's rules (by index), filed by the character each needs at the
  // edge of the word it works at (`prefix`: the start; else the end), so
  // that a word meets only the rules that can fit it.
  struct Rules {
    // By the three characters nearest the edge, as far as the rules name
    // them (WordForms.cpp packs them into a key); sorted.
    std::vector<std::pair<std::uint64_t, std::vector<std::uint32_t>>> byChars;
    std::vector<std::uint32_t> any;  // rules that fit any edge
    std::vector<std::uint32_t> all;  // every rule, in the file's order
    bool prefix = false;             // works at the word's start
    // Whether a rule of the class, or of a second suffix's class one of them
    // allows, lets a prefix class on by its continuation.
    bool leadsToPrefix = false;
    // Calls `each` with every rule of the class that may apply to the word
    // whose edges are `edges`.
    template <typename Each>
    void ForEach(Edges& edges, Each&& each) const;
  };

  // Files the rules of `filed` (its `all`) by their characters, serving
  // every few thousand keys; false when `serve` stopped it.
  bool File(Rules& filed, const std::function<bool()>& serve, std::size_t& keysSinceServed);
  // Finds each rule's continuation classes, and the suffix classes that
  // lead to a prefix.
  void LinkContinuations();
  // The suffix class and the prefix class of flag `f`; null when there is none.
  const Rules* SuffixClass(Flag f) const;
  const Rules* PrefixClass(Flag f) const;
  // Writes `rule` applied to `word` (with edges `edges`) to `out`; false when
  // it does not apply.
  bool Apply(const AffixRule& rule, std::string_view word, Edges& edges, std::string& out) const;
  // Whether `prefix` makes a word on its own with the suffix `first` and the
  // second suffix `second` (either may be null) on the word being made.
  bool Combines(const AffixRule& prefix, const AffixRule* first, const AffixRule* second) const;
  // Hands `sink` `word` with every prefix that combines with the suffixes
  // `first` and `second` (kNone for none), from the word's classes and the
  // suffixes' continuations.
  void WithPrefix(std::uint32_t first, std::uint32_t second, std::string_view word, FormSink& sink);
  // `word`, made by suffix `first`, with the second suffixes `first` allows,
  // each alone and with the prefixes.
  void WithSecondSuffix(std::uint32_t first, std::string_view word, FormSink& sink);
  // The forms of `stem` with the suffixes of its classes: alone, with a
  // second suffix, and with prefixes.
  void WithSuffixes(std::string_view stem, Edges& stemEdges, FormSink& sink);
  // The forms of `stem` with a prefix of its classes and the suffixes (and
  // second suffixes) of a class only that prefix's continuation allows.
  void WithSuffixesOfPrefixes(std::string_view stem, Edges& stemEdges, FormSink& sink);

  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

  const AffixRules& rules_;
  std::unordered_map<Flag, Rules> suffixClasses_, prefixClasses_;
  // For each rule, the suffix and prefix classes its continuation names.
  std::vector<std::vector<const Rules*>> nextSuffixes_, nextPrefixes_;
  // The word's flags and prefix classes, while Make runs.
  const std::vector<Flag>* flags_ = nullptr;
  const Barred* barred_ = nullptr;
  std::vector<const Rules*> wordPrefixes_;
  std::vector<const Rules*> combining_;  // WithPrefix's classes
  bool prefixedOnly_ = false;            // only forms with a prefix, while Make runs
  std::string suffixed_, suffixedTwice_, prefixed_;
  bool stopped_ = false;
};

}  // namespace spelling
