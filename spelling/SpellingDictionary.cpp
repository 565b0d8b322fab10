#include "spelling/SpellingDictionary.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "spelling/AffixFile.h"
#include "spelling/FormSet.h"
#include "spelling/Lines.h"
#include "spelling/WholeFile.h"
#include "spelling/WordForms.h"
#include "text/Unicode.h"

namespace spelling {
namespace {

// Steps of work (a line read, a form made) between two calls of Serve, lines
// of a pass that does less for each, and bytes of one that only scans them.
constexpr int kServeSteps = 1024;
constexpr std::size_t kServeLines = 65536;
constexpr std::size_t kServeBytes = std::size_t{256} << 10;

// The spelling library looks up no word of this many bytes or more in UTF-8,
// nor of this many characters in an 8-bit encoding: longer forms are no
// words of it.
constexpr std::size_t kLongestUtf8Word = 300;
constexpr std::size_t kLongestEightBitWord = 100;
// Longer lines are no dictionary's: they make no forms.
constexpr std::size_t kLongestLine = std::size_t{64} << 10;

// How much work a line of `bytes` bytes is, in steps (one an ordinary line).
int Weight(std::size_t bytes) {
  return 1 + static_cast<int>(std::min(bytes, kLongestLine) / 256);
}

// One line of the dictionary file: the word, and its flags.
struct Entry {
  std::string_view word;   // as written, "\/" for a slash
  std::string_view flags;  // after the first unescaped slash
  bool escaped = false;    // the word holds "\/"
};

// Splits a line as the spelling library does: morphological fields start at
// a tab, or at a space before a two-letter field name and a colon ("po:");
// the word ends there, and its flags start after its first slash that is
// not escaped.
Entry SplitLine(std::string_view line) {
  // A line that begins with a slash is a comment in some dictionaries
  // (it_IT's "/ Copyright ..."). The spelling library reads it as the word
  // "/" with the flags after its second byte, and so accepts such forms as
  // "pre/" or "cinquemila/": none is a word anyone types, so it makes none.
  if (!line.empty() && line[0] == '/') return {};
  std::size_t end = line.find('\t');
  for (std::size_t colon = line.find(':'); colon != std::string_view::npos && colon < end;
       colon = line.find(':', colon + 1)) {
    if (colon > 3 && (line[colon - 3] == ' ' || line[colon - 3] == '\t')) {
      end = colon - 3;
      while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
      break;
    }
  }
  line = line.substr(0, end);
  Entry entry;
  for (std::size_t slash = line.find('/', 1); slash != std::string_view::npos;
       slash = line.find('/', slash + 1)) {
    if (line[slash - 1] == '\\') {
      entry.escaped = true;
      continue;
    }
    entry.word = line.substr(0, slash);
    entry.flags = line.substr(slash + 1);
    return entry;
  }
  entry.word = line;
  return entry;
}

bool IsCountLine(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  const std::size_t last = line.find_last_not_of(" \t");
  for (std::size_t i = first; i <= last; ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
  }
  return true;
}

// The lines of the dictionary after its count; `serve` as for Lines.
template <typename Each>
bool ForEachLine(std::string_view text, std::function<bool()> serve, Each&& each) {
  Lines lines(text, std::move(serve));
  bool first = true;
  for (std::string_view line; lines.Next(line);) {
    if (first) {
      first = false;
      if (IsCountLine(line)) continue;
    }
    if (!each(line)) return false;
  }
  return !lines.Stopped();
}

// Whether `form` is in normal form C already, as every character of it is
// one that normal form C leaves alone and never joins to the one before; so
// is then any text made of its pieces. A form that is not UTF-8 is left as
// it is, for the receiver to refuse.
bool InNormalFormC(std::string_view form) {
  // For each byte, the two-byte characters it begins that are not such a
  // character (bit k: the one whose second byte ends in k), worked out once;
  // every longer lead byte has them all, and is decoded. Other bytes (ASCII,
  // continuations) begin none.
  static const std::array<std::uint64_t, 256> changes = [] {
    std::array<std::uint64_t, 256> bits{};
    for (unsigned b = 0xC2; b <= 0xDF; ++b) {
      for (unsigned k = 0; k < 64; ++k) {
        const char32_t c = (char32_t{b & 0x1Fu} << 6) | k;
        if (!text::HasNfcBoundaryBefore(c)) bits[b] |= std::uint64_t{1} << k;
      }
    }
    for (unsigned b = 0xE0; b <= 0xFF; ++b) bits[b] = ~std::uint64_t{0};
    return bits;
  }();
  const char* p = form.data();
  const char* end = p + form.size();
  while (p < end) {
    const auto b = static_cast<unsigned char>(*p);
    const std::uint64_t bits = changes[b];
    if (bits == 0) {
      ++p;
      continue;
    }
    if (b < 0xE0) {
      const auto second = static_cast<unsigned char>(end - p >= 2 ? p[1] : 0);
      if ((second & 0xC0) != 0x80) return true;
      if ((bits >> (second & 0x3F) & 1) != 0) return false;
      p += 2;
      continue;
    }
    std::size_t length;
    const char32_t c = text::NextChar(p, end, length);
    if (c == text::kNotUtf8) return true;
    if (!text::HasNfcBoundaryBefore(c)) return false;
    p += length;
  }
  return true;
}

struct TransparentHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

class Reading final : public FormSink {
 public:
  Reading(const AffixRules& rules, FormReceiver& to)
      : rules_(rules), to_(to), forms_(rules, [&to] { return to.Serve(); }) {
    // An 8-bit encoding whose every character normal form C leaves alone
    // (most) makes stems that need no look.
    if (!rules_.charset.IsUtf8()) {
      charsetMayCompose_ = false;
      std::string c;
      for (int b = 0x80; b < 0x100; ++b) {
        const char byte = static_cast<char>(b);
        c.clear();
        rules_.charset.AppendUtf8(c, std::string_view(&byte, 1));
        charsetMayCompose_ = charsetMayCompose_ || !InNormalFormC(c);
      }
    }
    for (const AffixRule& rule : rules_.rules) {
      affixesMayCompose_ = affixesMayCompose_ || !InNormalFormC(rule.append);
      longestStrip_ = std::max(longestStrip_, rule.strip.size());
    }
  }

  // Hands out the forms of the dictionary `text`; false when stopped.
  bool Read(std::string_view text) {
    if (forms_.Stopped()) return false;
    set_ = FormSet(text.size() / 3);
    if (!Order(text)) return false;
    // Past the receiver's most forms, only the entries' words come.
    set_.Ceiling(to_.Most() + lines_.size());
    if (MayBlock() && !FindBlocked()) return false;
    const auto entry = [this](std::uint32_t ordinal) {
      Make(ordinal);
      return Step(lines_[ordinal].Weight());
    };
    if (order_.empty()) {
      for (std::uint32_t i = 0; i < lines_.size(); ++i) {
        if (!entry(i)) return false;
      }
    } else {
      for (const std::uint32_t i : order_) {
        if (!entry(i)) return false;
      }
    }
    // Giving the large pieces back takes a while too: the window is served
    // after it.
    lines_ = {};
    order_ = {};
    set_ = FormSet();
    blocked_ = {};
    forbiddenForms_ = {};
    return ServeNow();
  }

  // Whether some entry made only its word, as the receiver wanted (StemsOnly).
  bool Capped() const { return capped_; }

  // A form of the entry being made: kept for Flush, unless the spelling
  // library would not take it as it is.
  void Form(std::string_view form) override {
    if (!Step() || !wanted_) return;
    if (rules_.input.Changes(form)) return;
    if (!forbiddenForms_.empty() && forbiddenForms_.find(form) != forbiddenForms_.end()) return;
    bool mayCompose = stemMayCompose_ || affixesMayCompose_;
    // As a user types it: a ligature spelled out (OCONV), when the library
    // takes what is typed back to this form (ICONV).
    if (!rules_.output.Empty() && rules_.output.Convert(form, typed_) &&
        rules_.input.Convert(typed_, typedBack_) && typedBack_ == form) {
      form = typed_;
      mayCompose = true;
    }
    if (TooLong(form, longestWord_)) return;
    // Two spellings of one word in normal form C (a letter composed and
    // decomposed, the ohm sign and omega) are one form: compared composed. A
    // form made of a stem and affixes whose every character normal form C
    // leaves alone is in it already (InNormalFormC).
    if (mayCompose && !InNormalFormC(form)) {
      composed_ = text::ToNfc(form);
      form = composed_;
    }
    const std::uint64_t hash = FormSet::Hash(form);
    set_.Prefetch(hash);
    const std::size_t at = pendingChars_.size();
    pending_.push_back(
        {static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(form.size()), hash});
    pendingChars_.resize(at + form.size());
    std::memcpy(pendingChars_.data() + at, form.data(), form.size());
    if (pending_.size() >= kBatch) Flush();
  }

 private:
  // Hands out the forms made since the last time that were not handed out
  // before. They wait in a batch so that their slots in the set, prefetched
  // as they came, are in the cache by now.
  void Flush() {
    const auto kept = [this](std::uint32_t number) { return to_.Kept(number); };
    for (const Pending& p : pending_) {
      if (stopped_) break;
      const std::string_view form(pendingChars_.data() + p.at, p.size);
      if (set_.Find(form, p.hash, kept) != FormSet::kNone) continue;
      if (affixing_ && to_.StemsOnly()) {
        wanted_ = false;
        capped_ = true;
        break;
      }
      const std::uint32_t number = to_.Form(form);
      if (number == FormReceiver::kStop) {
        stopped_ = true;
      } else if (number != FormReceiver::kNotKept) {
        if (set_.Crowded()) set_.Grow([this] { stopped_ = stopped_ || !to_.Serve(); });
        set_.Add(p.hash, number);
      }
    }
    pending_.clear();
    pendingChars_.clear();
  }

  // Hands out the forms of the entry on line `ordinal`.
  void Make(std::uint32_t ordinal) {
    const Entry entry = lines_[ordinal].Get();
    if (entry.word.empty() || !Stem(entry)) return;
    // A stem so long that no affix makes a form of it short enough.
    if (TooLong(stem_, longestWord_ + 2 * longestStrip_)) return;
    rules_.ReadFlagField(entry.flags, flags_);
    const bool refused = rules_.Refused(flags_) || rules_.OnlyInCompound(flags_);
    barred_.always.clear();
    barred_.alone.clear();
    if (!blocked_.empty()) {
      const auto it = blocked_.find(std::string_view(stem_));
      if (it != blocked_.end()) Bar(it->second, ordinal);
    }
    const bool alone = !refused && !rules_.NeedsAffix(flags_);
    stemMayCompose_ = charsetMayCompose_ && !InNormalFormC(stem_);
    // The word itself first, handed out however many forms the receiver
    // holds; then its affixed forms while it wants them (StemsOnly), which
    // one word of some pairs makes millions of.
    wanted_ = true;
    forms_.Make(stem_, flags_, alone, WordForms::Affixed::none, barred_, *this);
    Flush();
    if (refused || flags_.empty()) return;
    if (to_.StemsOnly()) {
      capped_ = true;
      return;
    }
    affixing_ = true;
    forms_.Make(stem_, flags_, false, Affixed(), barred_, *this);
    Flush();
    affixing_ = false;
  }

  // The affixed forms of the stem the receiver may keep: those with a
  // prefix only, when it keeps no form beginning as the stem does. A suffix
  // keeps the stem's first character, unless FULLSTRIP lets it take the
  // whole stem, or OCONV spells it otherwise (with COMPLEXPREFIXES, one of
  // the two prefixes is what changes it; all are made then).
  WordForms::Affixed Affixed() const {
    if (rules_.complexPrefixes || rules_.fullStrip) return WordForms::Affixed::all;
    const char32_t first = FirstChar(stem_);
    return to_.MayKeep(first) || rules_.output.Starts(first) ? WordForms::Affixed::all
                                                             : WordForms::Affixed::withPrefix;
  }

  // Finds the lines, and the order to take them in: by the first character
  // of their word (in code point order, the order the dictionary's letters
  // go in), each character's lines in the file's order. The forms of a word
  // mostly begin with its first character, so they come grouped as the
  // dictionary keeps them and need not be moved when it is made; a file
  // whose words are grouped so already is taken as it is (order_ empty).
  bool Order(std::string_view text) {
    // Room for every line at once, so that no growing copies them: a file's
    // lines end all at LF, all at CR LF or all at CR, nearly always (and a
    // few more lines than room costs only a copy). Counted a slice at a
    // time, serving the window between.
    std::size_t count = 1;
    for (const char end : {'\n', '\r'}) {
      for (std::size_t at = 0; at < text.size(); at += kServeBytes) {
        const std::string_view slice = text.substr(at, kServeBytes);
        count += static_cast<std::size_t>(std::count(slice.begin(), slice.end(), end));
        if (!ServeNow()) return false;
      }
      // Lines at CR alone are counted only where none ends at LF.
      if (count > 1) break;
    }
    lines_.reserve(count);
    std::vector<char32_t> firsts;
    firsts.reserve(count);
    bool grouped = true;
    const bool read = ForEachLine(
        text, [this] { return ServeNow(); },
        [&](std::string_view line) {
          const Entry entry = line.size() > kLongestLine ? Entry{} : SplitLine(line);
          const char32_t first = FirstChar(entry);
          grouped = grouped && (firsts.empty() || first >= firsts.back());
          lines_.push_back(Line::Of(entry));
          firsts.push_back(first);
          return Step(Weight(line.size()));
        });
    if (!read || grouped) return read;
    // A counting sort: the characters are few, the lines many.
    std::unordered_map<char32_t, std::uint32_t> next;
    for (std::size_t i = 0; i < firsts.size(); ++i) {
      ++next[firsts[i]];
      if (i % kServeLines == kServeLines - 1 && !ServeNow()) return false;
    }
    std::vector<char32_t> chars;
    for (const auto& [c, count] : next) chars.push_back(c);
    std::sort(chars.begin(), chars.end());
    std::uint32_t at = 0;
    for (const char32_t c : chars) at += std::exchange(next[c], at);
    order_.resize(firsts.size());
    for (std::uint32_t i = 0; i < firsts.size(); ++i) {
      order_[next[firsts[i]]++] = i;
      if (i % kServeLines == kServeLines - 1 && !ServeNow()) return false;
    }
    return true;
  }

  // The first character of an entry's word, read from its first bytes (or,
  // when characters are ignored, from the whole word); 0 for none.
  char32_t FirstChar(const Entry& entry) {
    if (entry.word.empty()) return 0;
    if (rules_.ignore.Empty() && !rules_.charset.IsUtf8()) {
      stem_.clear();
      rules_.charset.AppendUtf8(stem_, entry.word.substr(0, 1));
      return FirstChar(stem_);
    }
    if (rules_.ignore.Empty()) return FirstChar(entry.word);
    return Stem(entry) ? FirstChar(stem_) : 0;
  }

  static char32_t FirstChar(std::string_view word) {
    std::size_t length;
    return text::NextChar(word.data(), word.data() + word.size(), length);
  }

  // An entry of a word that makes no affixed forms, and its flags. The
  // spelling library takes the word's first entry with an affix's class as
  // the root of a form with that affix: a forbidden one refuses the form, so
  // a later entry of the same word makes no forms with those classes. An
  // entry only for compounds is passed over, but for a form with a prefix
  // alone (both sides with COMPLEXPREFIXES).
  struct Blocked {
    std::int64_t ordinal;
    bool forbidden;
    std::vector<Flag> flags;
  };

  // Bars the classes of the entries in `blocked` before entry `ordinal`.
  void Bar(const std::vector<Blocked>& blocked, std::int64_t ordinal) {
    for (const Blocked& b : blocked) {
      if (b.ordinal >= ordinal) continue;
      std::vector<Flag>& to =
          b.forbidden || rules_.complexPrefixes ? barred_.always : barred_.alone;
      to.insert(to.end(), b.flags.begin(), b.flags.end());
    }
    std::sort(barred_.always.begin(), barred_.always.end());
    std::sort(barred_.alone.begin(), barred_.alone.end());
  }

  // Whether `utf8` has `most` characters or more in the dictionary's own
  // encoding (bytes of UTF-8, or characters of an 8-bit one).
  bool TooLong(std::string_view utf8, std::size_t most) const {
    return utf8.size() >= most && (rules_.charset.IsUtf8() || text::CountChars(utf8) >= most);
  }

  // Serves the window when enough work was done since the last time.
  // `weight` steps at once: a long line is the work of many.
  bool Step(int weight = 1) {
    if (stopped_) return false;
    steps_ += weight;
    if (steps_ < kServeSteps) return true;
    return ServeNow();
  }
  bool ServeNow() {
    steps_ = 0;
    stopped_ = stopped_ || !to_.Serve();
    return !stopped_;
  }

  // Whether a dictionary entry can be forbidden or only for compounds.
  bool MayBlock() const {
    return rules_.format != FlagFormat::single || rules_.forbidden < 256 ||
           rules_.onlyInCompound != 0 || (rules_.forbidWarn && rules_.warn != 0);
  }

  // The word of `entry` in UTF-8, in stem_; false when nothing is left of it.
  bool Stem(const Entry& entry) {
    stem_.clear();
    rules_.charset.AppendUtf8(stem_, entry.word);
    // The spelling library ends a word at a NUL byte (it keeps words as C
    // strings), and the word's flags still count.
    stem_.resize(std::min(stem_.find('\0'), stem_.size()));
    if (entry.escaped) {
      for (std::size_t at = stem_.find("\\/"); at != std::string::npos;
           at = stem_.find("\\/", at + 1)) {
        stem_.erase(at, 1);
      }
    }
    rules_.ignore.RemoveFrom(stem_);
    return !stem_.empty();
  }

  // Finds the entries that are forbidden or only for compounds, before any
  // form is made: a form that is itself a forbidden word is refused, and
  // they bar classes from the later entries of their words (Blocked).
  bool FindBlocked() {
    for (std::uint32_t ordinal = 0; ordinal < lines_.size(); ++ordinal) {
      const Entry entry = lines_[ordinal].Get();
      if (!entry.word.empty() && !entry.flags.empty()) {
        rules_.ReadFlagField(entry.flags, flags_);
        const bool forbidden = rules_.Refused(flags_);
        if ((forbidden || rules_.OnlyInCompound(flags_)) && Stem(entry)) {
          blocked_[stem_].push_back({ordinal, forbidden, flags_});
          if (forbidden) forbiddenForms_.insert(stem_);
        }
      }
      if (!Step(lines_[ordinal].Weight())) return false;
    }
    return true;
  }

  const AffixRules& rules_;
  FormReceiver& to_;
  WordForms forms_;
  FormSet set_;
  std::unordered_map<std::string, std::vector<Blocked>, TransparentHash, std::equal_to<>> blocked_;
  std::unordered_set<std::string, TransparentHash, std::equal_to<>> forbiddenForms_;
  // Forms waiting for Flush: where in pendingChars_, and their hashes.
  struct Pending {
    std::uint32_t at, size;
    std::uint64_t hash;
  };
  static constexpr std::size_t kBatch = 64;
  std::vector<Pending> pending_;
  std::string pendingChars_;
  // An entry as SplitLine found it, kept small: the flags follow the word
  // and its slash.
  struct Line {
    const char* word;
    std::uint32_t wordSize, flagsSize;
    bool escaped;
    static Line Of(const Entry& e) {
      return {e.word.data(), static_cast<std::uint32_t>(e.word.size()),
              static_cast<std::uint32_t>(e.flags.size()), e.escaped};
    }
    int Weight() const { return spelling::Weight(wordSize + flagsSize); }
    Entry Get() const {
      Entry e;
      e.word = {word, wordSize};
      e.flags =
          flagsSize == 0 ? std::string_view() : std::string_view(word + wordSize + 1, flagsSize);
      e.escaped = escaped;
      return e;
    }
  };
  std::vector<Line> lines_;           // the entries, in the file's order
  std::vector<std::uint32_t> order_;  // the order to take them in (Order)
  std::string stem_;
  std::string composed_;           // a form put in normal form C
  std::string typed_, typedBack_;  // a form as typed, and what the library makes of that
  // Whether the stem, or any affix, has a character normal form C may change.
  bool stemMayCompose_ = false;
  bool affixesMayCompose_ = false;
  bool charsetMayCompose_ = true;  // the dictionary's encoding has such a character
  std::size_t longestStrip_ = 0;   // bytes, of any rule
  const std::size_t longestWord_ =
      rules_.charset.IsUtf8() ? kLongestUtf8Word : kLongestEightBitWord;
  std::vector<Flag> flags_;
  WordForms::Barred barred_;  // classes the entry makes no forms with
  int steps_ = 0;
  bool stopped_ = false;
  // Whether affixed forms are being made, and whether the receiver still
  // wants the entry's forms; whether it ever did not (Capped).
  bool affixing_ = false;
  bool wanted_ = true;
  bool capped_ = false;
};

}  // namespace

std::string AffixFileFor(std::string_view path) {
  constexpr std::string_view kDic = ".dic";
  if (path.size() <= kDic.size() || path.substr(path.size() - kDic.size()) != kDic) return {};
  const std::string_view name = path.substr(0, path.size() - kDic.size());
  if (name.back() == '/') return {};
  return std::string(name) + ".aff";
}

SpellingRead ReadSpellingDictionaryText(std::string_view affBytes, std::string_view dicBytes,
                                        FormReceiver& to) {
  SpellingRead read;
  bool stopped = false;
  const AffixRules rules = ReadAffixFile(
      affBytes, [&to] { return to.Serve(); }, stopped);
  read.problems = rules.problems;
  if (stopped) {
    read.outcome = SpellingRead::Outcome::stopped;
    return read;
  }
  Reading reading(rules, to);
  const bool whole = reading.Read(dicBytes);
  read.capped = reading.Capped();
  if (!whole) {
    read.outcome = SpellingRead::Outcome::stopped;
  } else if (reading.Capped()) {
    read.outcome = SpellingRead::Outcome::capped;
  }
  return read;
}

SpellingRead ReadSpellingDictionary(const std::string& dicPath, const std::string& affPath,
                                    FormReceiver& to) {
  SpellingRead read;
  const auto serve = [&to] { return to.Serve(); };
  const WholeFile aff(affPath, serve);
  if (aff.Stopped()) {
    read.outcome = SpellingRead::Outcome::stopped;
    return read;
  }
  if (aff.Error() != 0) {
    read.outcome = aff.Changed()           ? SpellingRead::Outcome::affixChanged
                   : aff.Error() == ENOENT ? SpellingRead::Outcome::affixMissing
                                           : SpellingRead::Outcome::affixUnreadable;
    read.reason = aff.Reason();
    return read;
  }
  const WholeFile dic(dicPath, serve);
  if (dic.Stopped()) {
    read.outcome = SpellingRead::Outcome::stopped;
    return read;
  }
  if (dic.Error() != 0) {
    read.outcome = SpellingRead::Outcome::dictionaryUnreadable;
    read.reason = dic.Reason();
    return read;
  }
  return ReadSpellingDictionaryText(aff.Bytes(), dic.Bytes(), to);
}

}  // namespace spelling
