#include "files/spelling/WordForms.h"

#include <algorithm>
#include <optional>

#include "text/Unicode.h"

namespace spelling {
namespace {

// The first character of `word`, or its last (`end`); 0 for an empty word.
char32_t EdgeChar(std::string_view word, bool end) {
  if (word.empty()) return 0;
  const char* begin = word.data();
  const char* p = end ? begin + word.size() - 1 : begin;
  if (end) {
    for (int back = 0;
         back < 3 && p > begin && text::IsContinuation(static_cast<unsigned char>(*p)); ++back) {
      --p;
    }
  }
  std::size_t length;
  const char32_t c = text::NextChar(p, begin + word.size(), length);
  if (c == text::kNotUtf8 || (end && p + length != begin + word.size())) {
    // A byte that is not UTF-8 stands for itself, as in conditions.
    return 0xDC00u + static_cast<unsigned char>(end ? word.back() : word.front());
  }
  return c;
}

}  // namespace

template <typename Each>
void WordForms::Rules::ForEach(std::string_view word, Each&& each) const {
  const char32_t c = EdgeChar(word, !prefix);
  const auto at = std::lower_bound(byChar.begin(), byChar.end(), c,
                                   [](const auto& filed, char32_t x) { return filed.first < x; });
  if (at != byChar.end() && at->first == c) {
    for (const std::uint32_t i : at->second) each(i);
  }
  for (const std::uint32_t i : any) each(i);
}

WordForms::WordForms(const AffixRules& rules) : rules_(rules) {
  for (const auto& [flag, classes] : rules.byFlag) {
    for (const bool prefixes : {true, false}) {
      const std::vector<std::uint32_t>& indices = prefixes ? classes.prefixes : classes.suffixes;
      if (indices.empty()) continue;
      Rules& filed = (prefixes != rules.complexPrefixes ? outerClasses_ : innerClasses_)[flag];
      filed.prefix = prefixes;
      filed.all = indices;
      for (const std::uint32_t i : indices) {
        const AffixRule& rule = rules.rules[i];
        std::optional<std::u32string> chars;
        if (!rule.strip.empty()) {
          chars = std::u32string(1, EdgeChar(rule.strip, !prefixes));
        } else {
          chars = rule.condition.EdgeChars(!prefixes);
        }
        if (!chars) {
          filed.any.push_back(i);
          continue;
        }
        for (const char32_t c : *chars) {
          auto at = std::find_if(filed.byChar.begin(), filed.byChar.end(),
                                 [c](const auto& x) { return x.first == c; });
          if (at == filed.byChar.end()) {
            filed.byChar.push_back({c, {}});
            at = filed.byChar.end() - 1;
          }
          if (at->second.empty() || at->second.back() != i) at->second.push_back(i);
        }
      }
      std::sort(filed.byChar.begin(), filed.byChar.end(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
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
}

const WordForms::Rules* WordForms::Inner(Flag f) const {
  const auto it = innerClasses_.find(f);
  return it == innerClasses_.end() ? nullptr : &it->second;
}

const WordForms::Rules* WordForms::Outer(Flag f) const {
  const auto it = outerClasses_.find(f);
  return it == outerClasses_.end() ? nullptr : &it->second;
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
  combining_ = outerOfWord_;
  for (const std::uint32_t r : {r1, r2}) {
    if (r == kNone) continue;
    for (const Rules* c : outerNext_[r]) {
      if (std::find(combining_.begin(), combining_.end(), c) == combining_.end()) {
        combining_.push_back(c);
      }
    }
  }
  const AffixRule* first = r1 == kNone ? nullptr : &rules_.rules[r1];
  const AffixRule* second = r2 == kNone ? nullptr : &rules_.rules[r2];
  for (const Rules* c : combining_) {
    c->ForEach(word, [&](std::uint32_t i) {
      const AffixRule& p = rules_.rules[i];
      if (!Combines(p, first, second) || !Apply(p, word, outer_)) return;
      ++made_;
      sink.Form(outer_);
    });
  }
}

void WordForms::SecondLevel(std::uint32_t r1, std::string_view word, FormSink& sink) {
  const AffixRule& first = rules_.rules[r1];
  const bool alone = HasFlag(*flags_, first.flag) && !first.circumfix;
  for (const Rules* c : innerNext_[r1]) {
    c->ForEach(word, [&](std::uint32_t i) {
      const AffixRule& second = rules_.rules[i];
      if (second.barred || HasFlag(barred_->always, second.flag) || !Apply(second, word, w2_)) {
        return;
      }
      ++made_;
      if (alone && !second.circumfix) sink.Form(w2_);
      if (!outerOfWord_.empty() || !outerNext_[r1].empty() || !outerNext_[i].empty()) {
        WithOuter(r1, i, w2_, sink);
      }
    });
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
    inner->ForEach(stem, [&](std::uint32_t i) {
      const AffixRule& r1 = rules_.rules[i];
      if (r1.barred || HasFlag(barred.always, r1.flag) || !Apply(r1, stem, w1_)) return;
      ++made_;
      if (!r1.needAffix && !r1.circumfix) sink.Form(w1_);
      SecondLevel(i, w1_, sink);
      if (!outerOfWord_.empty() || !outerNext_[i].empty()) WithOuter(i, kNone, w1_, sink);
    });
  }
  if (!outerOfWord_.empty()) WithOuter(kNone, kNone, stem, sink);
  // Two-level classes that only a one-level rule's continuation allows.
  for (const Rules* c : outerOfWord_) {
    for (const std::uint32_t o : c->all) {
      const AffixRule& p = rules_.rules[o];
      if (!p.cross || p.barred) continue;
      for (const Flag g : p.more) {
        const Rules* inner = HasFlag(flags, g) ? nullptr : Inner(g);
        if (inner == nullptr) continue;
        inner->ForEach(stem, [&](std::uint32_t i) {
          const AffixRule& r1 = rules_.rules[i];
          if (r1.barred || !r1.cross || HasFlag(barred.always, r1.flag) || !Apply(r1, stem, w1_)) {
            return;
          }
          if (Combines(p, &r1, nullptr) && Apply(p, w1_, outer_)) {
            ++made_;
            sink.Form(outer_);
          }
          for (const Rules* c2 : innerNext_[i]) {
            c2->ForEach(w1_, [&](std::uint32_t j) {
              const AffixRule& r2 = rules_.rules[j];
              if (r2.barred || HasFlag(barred.always, r2.flag) || !Apply(r2, w1_, w2_)) return;
              if (Combines(p, &r1, &r2) && Apply(p, w2_, outer_)) {
                ++made_;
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
  return made_;
}

}  // namespace spelling
