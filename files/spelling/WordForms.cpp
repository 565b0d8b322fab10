#include "files/spelling/WordForms.h"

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
      Rules& filed = (prefixes != rules.complexPrefixes ? outerClasses_ : innerClasses_)[flag];
      filed.prefix = prefixes;
      filed.all = indices;
      std::map<std::uint64_t, std::vector<std::uint32_t>> byChars;
      for (const std::uint32_t i : indices) {
        const AffixRule& rule = rules.rules[i];
        const std::optional<std::u32string> first = Allowed(rule, 0);
        // A rule that allows a great many characters is looked at for every
        // word, rather than filed under each of them.
        if (!first || first->size() > kMostFiled) {
          filed.any.push_back(i);
          continue;
        }
        // Filed by as many of the three characters nearest the edge as the
        // rule names, one after the other, and not too many keys of them.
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
        for (const std::uint64_t key : filedUnder) {
          std::vector<std::uint32_t>& at = byChars[key];
          if (at.empty() || at.back() != i) at.push_back(i);
        }
        keysSinceServed += filedUnder.size();
        if (keysSinceServed >= kKeysPerServe && serve) {
          keysSinceServed = 0;
          if (!serve()) {
            stopped_ = true;
            return;
          }
        }
      }
      filed.byChars.reserve(byChars.size());
      for (auto& [key, at] : byChars) filed.byChars.emplace_back(key, std::move(at));
    }
  }
  innerNext_.resize(rules.rules.size());
  outerNext_.resize(rules.rules.size());
  for (std::size_t i = 0; i < rules.rules.size(); ++i) {
    for (const Flag f : rules.rules[i].more) {
      if (const Rules* r = Inner(f)) innerNext_[i].push_back(r);
      if (const Rules* r = Outer(f)) outerNext_[i].push_back(r);
    }
  }
  std::unordered_map<const Rules*, bool> nextOuter;  // a rule of it has one-level continuations
  for (const auto& [flag, filed] : innerClasses_) {
    bool& leads = nextOuter[&filed];
    for (const std::uint32_t i : filed.all) leads = leads || !outerNext_[i].empty();
  }
  for (auto& [flag, filed] : innerClasses_) {
    filed.leadsOuter = nextOuter[&filed];
    for (const std::uint32_t i : filed.all) {
      for (const Rules* next : innerNext_[i]) {
        filed.leadsOuter = filed.leadsOuter || nextOuter[next];
      }
    }
  }
}

const WordForms::Rules* WordForms::Inner(Flag f) const {
  const auto it = innerClasses_.find(f);
  return it == innerClasses_.end() ? nullptr : &it->second;
}

const WordForms::Rules* WordForms::Outer(Flag f) const {
  const auto it = outerClasses_.find(f);
  return it == outerClasses_.end() ? nullptr : &it->second;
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
bool WordForms::Combines(const AffixRule& p, const AffixRule* r1, const AffixRule* r2) const {
  const std::vector<Flag>& word = *flags_;
  if (p.refused || HasFlag(barred_->always, p.flag)) return false;
  if (r1 == nullptr) {
    return HasFlag(word, p.flag) && !p.needAffix && !p.circumfix &&
           !HasFlag(barred_->alone, p.flag);
  }
  if (!p.cross || r1->refused) return false;
  // Each side is allowed by the word's flags or by the other side's continuation.
  const bool r1Allowed = HasFlag(word, r1->flag) || HasFlag(p.more, r1->flag);
  const bool pAllowed = HasFlag(word, p.flag) || HasFlag(r1->more, p.flag);
  if (r2 == nullptr) {
    return r1->cross && r1Allowed && pAllowed && !(p.needAffix && r1->needAffix) &&
           p.circumfix == r1->circumfix;
  }
  if (!r2->cross || r2->refused) return false;
  // The outer second-level affix may allow the one-level one by itself.
  if (HasFlag(r2->more, p.flag) && HasFlag(word, r1->flag) && !r1->circumfix &&
      p.circumfix == r2->circumfix) {
    return true;
  }
  return r1->cross && r1Allowed && pAllowed && p.circumfix == r1->circumfix &&
         (p.circumfix || !r2->circumfix);
}

void WordForms::WithOuter(std::uint32_t r1, std::uint32_t r2, std::string_view word,
                          FormSink& sink) {
  const AffixRule* first = r1 == kNone ? nullptr : &rules_.rules[r1];
  const AffixRule* second = r2 == kNone ? nullptr : &rules_.rules[r2];
  // Only an outer suffix of a cross-product class lets a one-level affix on
  // (Combines): most forms go no further.
  if ((second != nullptr && !second->cross) ||
      (second == nullptr && first != nullptr && !first->cross)) {
    return;
  }
  const std::vector<const Rules*>* classes = &outerOfWord_;
  if ((r1 != kNone && !outerNext_[r1].empty()) || (r2 != kNone && !outerNext_[r2].empty())) {
    combining_ = outerOfWord_;
    for (const std::uint32_t r : {r1, r2}) {
      if (r == kNone) continue;
      for (const Rules* c : outerNext_[r]) {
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
      const AffixRule& p = rules_.rules[i];
      if (!Combines(p, first, second) || !Apply(p, word, edges, outer_)) return;
      sink.Form(outer_);
    });
  }
}

void WordForms::SecondLevel(std::uint32_t r1, std::string_view word, FormSink& sink) {
  const AffixRule& first = rules_.rules[r1];
  const bool alone = HasFlag(*flags_, first.flag) && !first.circumfix;
  Edges edges(word);
  for (const Rules* c : innerNext_[r1]) {
    c->ForEach(edges, [&](std::uint32_t i) {
      const AffixRule& second = rules_.rules[i];
      if (second.refused || HasFlag(barred_->always, second.flag) ||
          !Apply(second, word, edges, w2_)) {
        return;
      }
      if (alone && !second.circumfix && !outerOnly_) sink.Form(w2_);
      if (!outerOfWord_.empty() || !outerNext_[r1].empty() || !outerNext_[i].empty()) {
        WithOuter(r1, i, w2_, sink);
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
  outerOnly_ = affixed == Affixed::withOuter;
  outerOfWord_.clear();
  Edges stemEdges(stem);
  for (const Flag f : flags) {
    if (const Rules* c = Outer(f)) outerOfWord_.push_back(c);
  }
  for (const Flag f : flags) {
    const Rules* inner = Inner(f);
    // With only one-level forms wanted, a class whose forms no one-level
    // rule can join makes none.
    if (inner == nullptr || (outerOnly_ && outerOfWord_.empty() && !inner->leadsOuter)) continue;
    inner->ForEach(stemEdges, [&](std::uint32_t i) {
      const AffixRule& r1 = rules_.rules[i];
      if (r1.refused || HasFlag(barred.always, r1.flag) || !Apply(r1, stem, stemEdges, w1_)) {
        return;
      }
      if (!r1.needAffix && !r1.circumfix && !outerOnly_) sink.Form(w1_);
      SecondLevel(i, w1_, sink);
      if (!outerOfWord_.empty() || !outerNext_[i].empty()) WithOuter(i, kNone, w1_, sink);
    });
  }
  if (!outerOfWord_.empty()) WithOuter(kNone, kNone, stem, sink);
  // Two-level classes that only a one-level rule's continuation allows.
  for (const Rules* c : outerOfWord_) {
    for (const std::uint32_t o : c->all) {
      const AffixRule& p = rules_.rules[o];
      if (!p.cross || p.refused) continue;
      for (const Flag g : p.more) {
        const Rules* inner = HasFlag(flags, g) ? nullptr : Inner(g);
        if (inner == nullptr) continue;
        inner->ForEach(stemEdges, [&](std::uint32_t i) {
          const AffixRule& r1 = rules_.rules[i];
          if (r1.refused || !r1.cross || HasFlag(barred.always, r1.flag) ||
              !Apply(r1, stem, stemEdges, w1_)) {
            return;
          }
          Edges w1Edges(w1_);
          if (Combines(p, &r1, nullptr) && Apply(p, w1_, w1Edges, outer_)) {
            sink.Form(outer_);
          }
          for (const Rules* c2 : innerNext_[i]) {
            c2->ForEach(w1Edges, [&](std::uint32_t j) {
              const AffixRule& r2 = rules_.rules[j];
              if (r2.refused || HasFlag(barred.always, r2.flag) || !Apply(r2, w1_, w1Edges, w2_)) {
                return;
              }
              Edges w2Edges(w2_);
              if (Combines(p, &r1, &r2) && Apply(p, w2_, w2Edges, outer_)) {
                sink.Form(outer_);
              }
            });
          }
        });
      }
    }
  }
  flags_ = nullptr;
  barred_ = nullptr;
  outerOnly_ = false;
}

}  // namespace spelling
