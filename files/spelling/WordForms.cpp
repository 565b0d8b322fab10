#include "files/spelling/WordForms.h"

#include <algorithm>

namespace spelling {

WordForms::WordForms(const AffixRules& rules) : rules_(rules) {
  innerNext_.resize(rules.rules.size());
  outerNext_.resize(rules.rules.size());
  for (std::size_t i = 0; i < rules.rules.size(); ++i) {
    for (const Flag f : rules.rules[i].more) {
      if (const Rules* r = Inner(f)) innerNext_[i].push_back(r);
      if (const Rules* r = Outer(f)) outerNext_[i].push_back(r);
    }
  }
}

const WordForms::Rules* WordForms::Inner(Flag f) const {
  const AffixRules::Classes* c = rules_.ClassesOf(f);
  if (c == nullptr) return nullptr;
  const Rules& r = rules_.complexPrefixes ? c->prefixes : c->suffixes;
  return r.empty() ? nullptr : &r;
}

const WordForms::Rules* WordForms::Outer(Flag f) const {
  const AffixRules::Classes* c = rules_.ClassesOf(f);
  if (c == nullptr) return nullptr;
  const Rules& r = rules_.complexPrefixes ? c->suffixes : c->prefixes;
  return r.empty() ? nullptr : &r;
}

bool WordForms::Apply(const AffixRule& rule, std::string_view word, std::string& out) const {
  const std::size_t strip = rule.strip.size();
  // Something of the word stays, unless FULLSTRIP lets the rule take it all.
  if (word.size() < strip || (word.size() == strip && !rules_.fullStrip)) return false;
  if (rule.prefix) {
    if (word.compare(0, strip, rule.strip) != 0 || !rule.condition.FitsStart(word)) return false;
    out.assign(rule.append);
    out.append(word.substr(strip));
  } else {
    if (word.compare(word.size() - strip, strip, rule.strip) != 0 ||
        !rule.condition.FitsEnd(word)) {
      return false;
    }
    out.assign(word.substr(0, word.size() - strip));
    out.append(rule.append);
  }
  return true;
}

// The spelling library's own test of a word with affixes, as its manual and
// its answers on small dictionaries show it, narrowed where it lets through a
// form that is no word on its own: an affix only for compounds, or half a
// circumfix, is never taken here.
bool WordForms::Combines(const AffixRule& p, const AffixRule* r1, const AffixRule* r2) const {
  const std::vector<Flag>& word = *flags_;
  if (p.barred || HasFlag(barred_->always, p.flag)) return false;
  if (r1 == nullptr) {
    return HasFlag(word, p.flag) && !p.needAffix && !p.circumfix &&
           !HasFlag(barred_->alone, p.flag);
  }
  if (!p.cross || r1->barred) return false;
  // Each side is allowed by the word's flags or by the other side's continuation.
  const bool r1Allowed = HasFlag(word, r1->flag) || HasFlag(p.more, r1->flag);
  const bool pAllowed = HasFlag(word, p.flag) || HasFlag(r1->more, p.flag);
  if (r2 == nullptr) {
    return r1->cross && r1Allowed && pAllowed && !(p.needAffix && r1->needAffix) &&
           p.circumfix == r1->circumfix;
  }
  if (!r2->cross || r2->barred) return false;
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
  outerClasses_ = outerOfWord_;
  for (const std::uint32_t r : {r1, r2}) {
    if (r == kNone) continue;
    for (const Rules* c : outerNext_[r]) {
      if (std::find(outerClasses_.begin(), outerClasses_.end(), c) == outerClasses_.end()) {
        outerClasses_.push_back(c);
      }
    }
  }
  const AffixRule* first = r1 == kNone ? nullptr : &rules_.rules[r1];
  const AffixRule* second = r2 == kNone ? nullptr : &rules_.rules[r2];
  for (const Rules* c : outerClasses_) {
    for (const std::uint32_t i : *c) {
      const AffixRule& p = rules_.rules[i];
      if (!Combines(p, first, second) || !Apply(p, word, outer_)) continue;
      ++made_;
      sink.Form(outer_);
    }
  }
}

void WordForms::SecondLevel(std::uint32_t r1, std::string_view word, FormSink& sink) {
  const AffixRule& first = rules_.rules[r1];
  const bool alone = HasFlag(*flags_, first.flag) && !first.circumfix;
  for (const Rules* c : innerNext_[r1]) {
    for (const std::uint32_t i : *c) {
      const AffixRule& second = rules_.rules[i];
      if (second.barred || HasFlag(barred_->always, second.flag) || !Apply(second, word, w2_)) {
        continue;
      }
      ++made_;
      if (alone && !second.circumfix) sink.Form(w2_);
      if (!outerOfWord_.empty() || !outerNext_[r1].empty() || !outerNext_[i].empty()) {
        WithOuter(r1, i, w2_, sink);
      }
    }
  }
}

std::size_t WordForms::Make(std::string_view stem, const std::vector<Flag>& flags, bool alone,
                            bool affixed, const Barred& barred, FormSink& sink) {
  if (alone) sink.Form(stem);
  if (!affixed) return 0;
  flags_ = &flags;
  barred_ = &barred;
  made_ = 0;
  outerOfWord_.clear();
  for (const Flag f : flags) {
    if (const Rules* c = Outer(f)) outerOfWord_.push_back(c);
  }
  for (const Flag f : flags) {
    const Rules* inner = Inner(f);
    if (inner == nullptr) continue;
    for (const std::uint32_t i : *inner) {
      const AffixRule& r1 = rules_.rules[i];
      if (r1.barred || HasFlag(barred.always, r1.flag) || !Apply(r1, stem, w1_)) continue;
      ++made_;
      if (!r1.needAffix && !r1.circumfix) sink.Form(w1_);
      SecondLevel(i, w1_, sink);
      if (!outerOfWord_.empty() || !outerNext_[i].empty()) WithOuter(i, kNone, w1_, sink);
    }
  }
  if (!outerOfWord_.empty()) WithOuter(kNone, kNone, stem, sink);
  // Two-level classes that only a one-level rule's continuation allows.
  for (const Rules* c : outerOfWord_) {
    for (const std::uint32_t o : *c) {
      const AffixRule& p = rules_.rules[o];
      if (!p.cross || p.barred) continue;
      for (const Flag g : p.more) {
        const Rules* inner = HasFlag(flags, g) ? nullptr : Inner(g);
        if (inner == nullptr) continue;
        for (const std::uint32_t i : *inner) {
          const AffixRule& r1 = rules_.rules[i];
          if (r1.barred || !r1.cross || HasFlag(barred.always, r1.flag) || !Apply(r1, stem, w1_)) {
            continue;
          }
          if (Combines(p, &r1, nullptr) && Apply(p, w1_, outer_)) {
            ++made_;
            sink.Form(outer_);
          }
          for (const Rules* c2 : innerNext_[i]) {
            for (const std::uint32_t j : *c2) {
              const AffixRule& r2 = rules_.rules[j];
              if (r2.barred || HasFlag(barred.always, r2.flag) || !Apply(r2, w1_, w2_)) continue;
              if (Combines(p, &r1, &r2) && Apply(p, w2_, outer_)) {
                ++made_;
                sink.Form(outer_);
              }
            }
          }
        }
      }
    }
  }
  flags_ = nullptr;
  barred_ = nullptr;
  return made_;
}

}  // namespace spelling
