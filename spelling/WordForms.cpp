#include "spelling/WordForms.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "text/Unicode.h"

namespace spelling {
namespace {

// Up to three characters of a word's edge, nearest first, packed into one
// number; kAny in a place a rule does not look at.
constexpr std::uint64_t kAny = 0x1FFFFF;
std::uint64_t Key(std::uint64_t c0, std::uint64_t c1, std::uint64_t c2) {
  return c0 << 42 | c1 << 21 | c2;
}
std::uint64_t Packed(char32_t c) {
  // Characters past U+1FFFFE are none a word holds; they stand for no match.
  return c == Condition::Edge::kPast || c >= kAny ? kAny - 1 : c;
}

// Keys of rules filed between two calls of serve.
constexpr std::size_t kKeysPerServe = 4096;
// The most characters a rule is filed under.
constexpr std::size_t kMostFiled = 256;

// The characters `rule` allows `k` places in from the edge it works at.
std::optional<std::u32string> Allowed(const AffixRule& rule, int k) {
  Condition::Edge strip(rule.strip, !rule.prefix);
  const char32_t c = strip.At(k);
  if (c != Condition::Edge::kPast) return std::u32string(1, c);
  return rule.condition.CharsAt(k, !rule.prefix);
}

// The keys `rule` is filed under: as many of the three characters nearest
// the edge as the rule names, one after the other, and not too many keys of
// them; nullopt when the rule is looked at for every word.
std::optional<std::vector<std::uint64_t>> FiledUnder(const AffixRule& rule) {
  const std::optional<std::u32string> first = Allowed(rule, 0);
  // A rule that allows a great many characters is looked at for every
  // word, rather than filed under each of them.
  if (!first || first->size() > kMostFiled) return std::nullopt;
  std::vector<std::u32string> places{*first};
  std::size_t keys = first->size();
  for (int k = 1; k < 3; ++k) {
    const std::optional<std::u32string> more = Allowed(rule, k);
    if (!more || keys * more->size() > 64) break;
    keys *= more->size();
    places.push_back(*more);
  }
  std::vector<std::uint64_t> filedUnder{0};
  for (int k = 0; k < 3; ++k) {
    std::vector<std::uint64_t> longer;
    for (const std::uint64_t key : filedUnder) {
      if (k < static_cast<int>(places.size())) {
        for (const char32_t c : places[static_cast<std::size_t>(k)]) {
          longer.push_back(key << 21 | Packed(c));
        }
      } else {
        longer.push_back(key << 21 | kAny);
      }
    }
    filedUnder = std::move(longer);
  }
  return filedUnder;
}

}  // namespace

template <typename Each>
void WordForms::Rules::ForEach(Edges& edges, Each&& each) const {
  Condition::Edge& edge = prefix ? edges.Start() : edges.End();
  const std::uint64_t c0 = Packed(edge.At(0)), c1 = Packed(edge.At(1)), c2 = Packed(edge.At(2));
  for (const std::uint64_t key : {Key(c0, c1, c2), Key(c0, c1, kAny), Key(c0, kAny, kAny)}) {
    const auto at =
        std::lower_bound(byChars.begin(), byChars.end(), key,
                         [](const auto& filed, std::uint64_t k) { return filed.first < k; });
    if (at != byChars.end() && at->first == key) {
      for (const std::uint32_t i : at->second) each(i);
    }
  }
  for (const std::uint32_t i : any) each(i);
}

WordForms::WordForms(const AffixRules& rules, const std::function<bool()>& serve) : rules_(rules) {
  std::size_t keysSinceServed = 0;
  for (const auto& [flag, classes] : rules.byFlag) {
    for (const bool prefixes : {true, false}) {
      const std::vector<std::uint32_t>& indices = prefixes ? classes.prefixes : classes.suffixes;
      if (indices.empty()) continue;
      // With COMPLEXPREFIXES prefixes are on the suffix side (WordForms.h).
      Rules& filed = (prefixes != rules.complexPrefixes ? prefixClasses_ : suffixClasses_)[flag];
      filed.prefix = prefixes;
      filed.all = indices;
      if (!File(filed, serve, keysSinceServed)) {
        stopped_ = true;
        return;
      }
    }
  }
  LinkContinuations();
}

bool WordForms::File(Rules& filed, const std::function<bool()>& serve,
                     std::size_t& keysSinceServed) {
  std::map<std::uint64_t, std::vector<std::uint32_t>> byChars;
  for (const std::uint32_t i : filed.all) {
    const std::optional<std::vector<std::uint64_t>> keys = FiledUnder(rules_.rules[i]);
    if (!keys) {
      filed.any.push_back(i);
      continue;
    }
    for (const std::uint64_t key : *keys) {
      std::vector<std::uint32_t>& at = byChars[key];
      if (at.empty() || at.back() != i) at.push_back(i);
    }
    keysSinceServed += keys->size();
    if (keysSinceServed >= kKeysPerServe && serve) {
      keysSinceServed = 0;
      if (!serve()) return false;
    }
  }
  filed.byChars.reserve(byChars.size());
  for (auto& [key, at] : byChars) filed.byChars.emplace_back(key, std::move(at));
  return true;
}

void WordForms::LinkContinuations() {
  const std::vector<AffixRule>& rules = rules_.rules;
  nextSuffixes_.resize(rules.size());
  nextPrefixes_.resize(rules.size());
  for (std::size_t i = 0; i < rules.size(); ++i) {
    for (const Flag f : rules[i].more) {
      if (const Rules* r = SuffixClass(f)) nextSuffixes_[i].push_back(r);
      if (const Rules* r = PrefixClass(f)) nextPrefixes_[i].push_back(r);
    }
  }
  // Whether a rule of the class has a prefix class in its continuation.
  std::unordered_map<const Rules*, bool> nextPrefix;
  for (const auto& [flag, filed] : suffixClasses_) {
    bool& leads = nextPrefix[&filed];
    for (const std::uint32_t i : filed.all) leads = leads || !nextPrefixes_[i].empty();
  }
  for (auto& [flag, filed] : suffixClasses_) {
    filed.leadsToPrefix = nextPrefix[&filed];
    for (const std::uint32_t i : filed.all) {
      for (const Rules* next : nextSuffixes_[i]) {
        filed.leadsToPrefix = filed.leadsToPrefix || nextPrefix[next];
      }
    }
  }
}

const WordForms::Rules* WordForms::SuffixClass(Flag f) const {
  const auto it = suffixClasses_.find(f);
  return it == suffixClasses_.end() ? nullptr : &it->second;
}

const WordForms::Rules* WordForms::PrefixClass(Flag f) const {
  const auto it = prefixClasses_.find(f);
  return it == prefixClasses_.end() ? nullptr : &it->second;
}

bool WordForms::Apply(const AffixRule& rule, std::string_view word, Edges& edges,
                      std::string& out) const {
  const std::size_t strip = rule.strip.size();
  // Something of the word stays, unless FULLSTRIP lets the rule take it all.
  if (word.size() < strip || (word.size() == strip && !rules_.fullStrip)) return false;
  const std::size_t kept = word.size() - strip;
  // Where the stripped characters are: the first byte tells most rules apart.
  const char* stripped = rule.prefix ? word.data() : word.data() + kept;
  if (strip != 0 &&
      (stripped[0] != rule.strip[0] || std::memcmp(stripped, rule.strip.data(), strip) != 0)) {
    return false;
  }
  const bool fits = rule.prefix ? rule.condition.Fits(edges.Start(), false)
                                : rule.condition.Fits(edges.End(), true);
  if (!fits) return false;
  const std::size_t append = rule.append.size();
  out.resize(kept + append);
  char* to = out.data();
  if (rule.prefix) {
    std::memcpy(to, rule.append.data(), append);
    std::memcpy(to + append, word.data() + strip, kept);
  } else {
    std::memcpy(to, word.data(), kept);
    std::memcpy(to + kept, rule.append.data(), append);
  }
  return true;
}

// The spelling library's own test of a word with affixes, narrowed where it
// lets through a form that is no word on its own: an affix only for
// compounds, or half a circumfix, is never taken here.
bool WordForms::Combines(const AffixRule& prefix, const AffixRule* first,
                         const AffixRule* second) const {
  const std::vector<Flag>& word = *flags_;
  if (prefix.refused || HasFlag(barred_->always, prefix.flag)) return false;
  if (first == nullptr) {
    return HasFlag(word, prefix.flag) && !prefix.needAffix && !prefix.circumfix &&
           !HasFlag(barred_->alone, prefix.flag);
  }
  if (!prefix.cross || first->refused) return false;
  // Each side is allowed by the word's flags or by the other side's continuation.
  const bool firstAllowed = HasFlag(word, first->flag) || HasFlag(prefix.more, first->flag);
  const bool prefixAllowed = HasFlag(word, prefix.flag) || HasFlag(first->more, prefix.flag);
  if (second == nullptr) {
    return first->cross && firstAllowed && prefixAllowed &&
           !(prefix.needAffix && first->needAffix) && prefix.circumfix == first->circumfix;
  }
  if (!second->cross || second->refused) return false;
  // The second suffix, the outer of the two, may allow the prefix by itself.
  if (HasFlag(second->more, prefix.flag) && HasFlag(word, first->flag) && !first->circumfix &&
      prefix.circumfix == second->circumfix) {
    return true;
  }
  return first->cross && firstAllowed && prefixAllowed && prefix.circumfix == first->circumfix &&
         (prefix.circumfix || !second->circumfix);
}

void WordForms::WithPrefix(std::uint32_t first, std::uint32_t second, std::string_view word,
                           FormSink& sink) {
  const AffixRule* firstRule = first == kNone ? nullptr : &rules_.rules[first];
  const AffixRule* secondRule = second == kNone ? nullptr : &rules_.rules[second];
  // A prefix goes on only over a suffix of a cross-product class, the
  // second one when there are two (Combines): most forms go no further.
  if ((secondRule != nullptr && !secondRule->cross) ||
      (secondRule == nullptr && firstRule != nullptr && !firstRule->cross)) {
    return;
  }
  const std::vector<const Rules*>* classes = &wordPrefixes_;
  if ((first != kNone && !nextPrefixes_[first].empty()) ||
      (second != kNone && !nextPrefixes_[second].empty())) {
    combining_ = wordPrefixes_;
    for (const std::uint32_t r : {first, second}) {
      if (r == kNone) continue;
      for (const Rules* c : nextPrefixes_[r]) {
        if (std::find(combining_.begin(), combining_.end(), c) == combining_.end()) {
          combining_.push_back(c);
        }
      }
    }
    classes = &combining_;
  }
  Edges edges(word);
  for (const Rules* c : *classes) {
    c->ForEach(edges, [&](std::uint32_t i) {
      const AffixRule& prefix = rules_.rules[i];
      if (!Combines(prefix, firstRule, secondRule) || !Apply(prefix, word, edges, prefixed_)) {
        return;
      }
      sink.Form(prefixed_);
    });
  }
}

void WordForms::WithSecondSuffix(std::uint32_t first, std::string_view word, FormSink& sink) {
  const AffixRule& firstRule = rules_.rules[first];
  const bool alone = HasFlag(*flags_, firstRule.flag) && !firstRule.circumfix;
  Edges edges(word);
  for (const Rules* c : nextSuffixes_[first]) {
    c->ForEach(edges, [&](std::uint32_t i) {
      const AffixRule& second = rules_.rules[i];
      if (second.refused || HasFlag(barred_->always, second.flag) ||
          !Apply(second, word, edges, suffixedTwice_)) {
        return;
      }
      if (alone && !second.circumfix && !prefixedOnly_) sink.Form(suffixedTwice_);
      if (!wordPrefixes_.empty() || !nextPrefixes_[first].empty() || !nextPrefixes_[i].empty()) {
        WithPrefix(first, i, suffixedTwice_, sink);
      }
    });
  }
}

// Inline: Make is its one caller, and every word's forms go through it.
inline void WordForms::WithSuffixes(std::string_view stem, Edges& stemEdges, FormSink& sink) {
  for (const Flag f : *flags_) {
    const Rules* suffixes = SuffixClass(f);
    // With only prefixed forms wanted, a class whose forms no prefix can
    // join makes none.
    if (suffixes == nullptr ||
        (prefixedOnly_ && wordPrefixes_.empty() && !suffixes->leadsToPrefix)) {
      continue;
    }
    suffixes->ForEach(stemEdges, [&](std::uint32_t i) {
      const AffixRule& suffix = rules_.rules[i];
      if (suffix.refused || HasFlag(barred_->always, suffix.flag) ||
          !Apply(suffix, stem, stemEdges, suffixed_)) {
        return;
      }
      if (!suffix.needAffix && !suffix.circumfix && !prefixedOnly_) sink.Form(suffixed_);
      WithSecondSuffix(i, suffixed_, sink);
      if (!wordPrefixes_.empty() || !nextPrefixes_[i].empty()) {
        WithPrefix(i, kNone, suffixed_, sink);
      }
    });
  }
}

void WordForms::Make(std::string_view stem, const std::vector<Flag>& flags, bool alone,
                     Affixed affixed, const Barred& barred, FormSink& sink) {
  if (alone) sink.Form(stem);
  if (affixed == Affixed::none) return;
  flags_ = &flags;
  barred_ = &barred;
  prefixedOnly_ = affixed == Affixed::withPrefix;
  wordPrefixes_.clear();
  for (const Flag f : flags) {
    if (const Rules* c = PrefixClass(f)) wordPrefixes_.push_back(c);
  }
  Edges stemEdges(stem);
  WithSuffixes(stem, stemEdges, sink);
  if (!wordPrefixes_.empty()) {
    WithPrefix(kNone, kNone, stem, sink);
    WithSuffixesOfPrefixes(stem, stemEdges, sink);
  }
  flags_ = nullptr;
  barred_ = nullptr;
  prefixedOnly_ = false;
}

void WordForms::WithSuffixesOfPrefixes(std::string_view stem, Edges& stemEdges, FormSink& sink) {
  for (const Rules* c : wordPrefixes_) {
    for (const std::uint32_t o : c->all) {
      const AffixRule& prefix = rules_.rules[o];
      if (!prefix.cross || prefix.refused) continue;
      for (const Flag g : prefix.more) {
        const Rules* suffixes = HasFlag(*flags_, g) ? nullptr : SuffixClass(g);
        if (suffixes == nullptr) continue;
        suffixes->ForEach(stemEdges, [&](std::uint32_t i) {
          const AffixRule& suffix = rules_.rules[i];
          if (suffix.refused || !suffix.cross || HasFlag(barred_->always, suffix.flag) ||
              !Apply(suffix, stem, stemEdges, suffixed_)) {
            return;
          }
          Edges suffixedEdges(suffixed_);
          if (Combines(prefix, &suffix, nullptr) &&
              Apply(prefix, suffixed_, suffixedEdges, prefixed_)) {
            sink.Form(prefixed_);
          }
          for (const Rules* c2 : nextSuffixes_[i]) {
            c2->ForEach(suffixedEdges, [&](std::uint32_t j) {
              const AffixRule& second = rules_.rules[j];
              if (second.refused || HasFlag(barred_->always, second.flag) ||
                  !Apply(second, suffixed_, suffixedEdges, suffixedTwice_)) {
                return;
              }
              Edges twiceEdges(suffixedTwice_);
              if (Combines(prefix, &suffix, &second) &&
                  Apply(prefix, suffixedTwice_, twiceEdges, prefixed_)) {
                sink.Form(prefixed_);
              }
            });
          }
        });
      }
    }
  }
}

}  // namespace spelling
