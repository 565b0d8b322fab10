#include "spelling/AffixFile.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "spelling/Lines.h"

namespace spelling {
namespace {

constexpr int kServeLines = 256;
constexpr std::size_t kUncounted = static_cast<std::size_t>(-1);

// Longer lines are no affix file's: they are skipped, named, unread.
constexpr std::size_t kLongestLine = std::size_t{64} << 10;

class Reader;
struct Line;

// When a directive's lines are read: the encoding and the flag format
// first, wherever their lines stand, as every other line is read with them;
// then the flag sets, which rules and words name by number; then every other
// line in the file's order.
enum class Pass : std::uint8_t { format, aliases, inOrder };

// A directive the reader takes: its name, the pass it is read in, and the
// member that takes a line of it.
struct Directive {
  std::string_view name;
  Pass pass;
  void (Reader::*take)(const Line&);
};

struct Line {
  int number;
  std::vector<std::string_view> fields;
  std::size_t bytes;                     // the line's length
  const Directive* directive = nullptr;  // null for one the reader passes over
};

// How much work a line of `bytes` bytes is, in lines of an ordinary length.
int Weight(std::size_t bytes) {
  return 1 + static_cast<int>(bytes / 256);
}

// The lines of the file (Lines), each split at spaces and tabs; blank lines
// and comments (# first) left out, and lines longer than kLongestLine only
// numbered in `tooLong`. `serve` is called with each line's weight (and
// says whether to go on).
template <typename Serve>
bool Split(std::string_view bytes, std::vector<Line>& lines, std::vector<int>& tooLong,
           Serve&& serve) {
  Lines all(bytes, [&serve] { return serve(kServeLines); });
  int number = 0;
  for (std::string_view text; all.Next(text);) {
    ++number;
    if (!serve(Weight(std::min(text.size(), kLongestLine)))) return false;
    if (text.size() > kLongestLine) {
      tooLong.push_back(number);
      continue;
    }
    Line line{number, {}, text.size(), nullptr};
    while (!text.empty()) {
      const std::size_t start = text.find_first_not_of(" \t\f\v");
      if (start == std::string_view::npos) break;
      text.remove_prefix(start);
      const std::size_t stop = std::min(text.find_first_of(" \t\f\v"), text.size());
      line.fields.push_back(text.substr(0, stop));
      text.remove_prefix(stop);
    }
    if (line.fields.empty() || line.fields[0].front() == '#') continue;
    lines.push_back(std::move(line));
  }
  return !all.Stopped();
}

// Whether `to` is `from` spelled out: the same text in Unicode's
// compatibility normal form (NFKC), where a ligature is its letters.
bool SpellsOut(std::string_view from, std::string_view to) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  if (U_FAILURE(status) || from == to) return false;
  const auto compatible = [&](std::string_view s) {
    return nfkc->normalize(
        icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size()))),
        status);
  };
  const icu::UnicodeString a = compatible(from), b = compatible(to);
  return U_SUCCESS(status) && a == b;
}

bool IsCount(std::string_view s, std::size_t& n) {
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), n);
  return error == std::errc{} && end == s.data() + s.size();
}

std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

class Reader {
 public:
  Reader(const std::function<bool()>& serve, bool& stopped) : serve_(serve), stopped_(stopped) {}

  AffixRules Read(std::string_view bytes) {
    std::vector<Line> lines;
    std::vector<int> tooLong;
    if (!Split(bytes, lines, tooLong, [this](int weight) { return Serve(weight); })) {
      return std::move(rules_);
    }
    for (const int number : tooLong) {
      rules_.problems.push_back(
          {number, "it is longer than " + std::to_string(kLongestLine) + " bytes"});
    }
    // Each line's directive, found once; the format's lines read at once.
    std::size_t affixLines = 0;
    for (Line& line : lines) {
      if (!Serve()) return std::move(rules_);
      line.directive = Find(line.fields[0]);
      if (line.directive == nullptr) continue;
      if (line.directive->pass == Pass::format) (this->*line.directive->take)(line);
      affixLines += line.directive->take == &Reader::Affix;
    }
    // Room for every rule at once: moving a hundred thousand of them to
    // grow would hold the window.
    rules_.rules.reserve(affixLines);
    for (const Line& line : lines) {
      if (!Serve(Weight(line.bytes))) return std::move(rules_);
      if (line.directive != nullptr && line.directive->pass == Pass::aliases) {
        (this->*line.directive->take)(line);
      }
    }
    AliasesEnd();
    for (const Line& line : lines) {
      if (!Serve(Weight(line.bytes))) return std::move(rules_);
      InOrder(line);
    }
    ClassEnd();
    if (!Finish()) return std::move(rules_);
    std::stable_sort(rules_.problems.begin(), rules_.problems.end(),
                     [](const AffixProblem& a, const AffixProblem& b) { return a.line < b.line; });
    return std::move(rules_);
  }

 private:
  // Counts `weight` lines of work done, serving the window every
  // kServeLines of them.
  bool Serve(int weight = 1) {
    if (stopped_) return false;
    sinceServed_ += weight;
    if (sinceServed_ < kServeLines) return true;
    sinceServed_ = 0;
    stopped_ = !serve_();
    return !stopped_;
  }

  void Problem(const Line& line, std::string what) {
    rules_.problems.push_back({line.number, std::move(what)});
  }

  std::string Text(std::string_view bytes) const { return rules_.charset.ToUtf8(bytes); }

  void Set(const Line& line) {
    if (charsetSeen_) return;
    charsetSeen_ = true;
    if (line.fields.size() < 2) return Problem(line, "SET names no encoding");
    if (auto charset = text::Charset::Named(line.fields[1])) {
      rules_.charset = std::move(*charset);
    } else {
      Problem(line, "unknown encoding " + Quoted(line.fields[1]) + ", read as ISO8859-1");
    }
  }

  void FlagLine(const Line& line) {
    if (formatSeen_) return;
    formatSeen_ = true;
    const std::string_view value = line.fields.size() < 2 ? "" : line.fields[1];
    std::string lower(value);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "long") {
      rules_.format = FlagFormat::twoBytes;
    } else if (lower == "num") {
      rules_.format = FlagFormat::number;
    } else if (lower == "utf-8" || lower == "utf8") {
      rules_.format = FlagFormat::utf8;
    } else {
      Problem(line, "FLAG must be long, num or UTF-8, not " + Quoted(value));
    }
  }

  // "AF 3" and then three lines "AF flags".
  void Alias(const Line& line) {
    if (!aliasHeader_) {
      aliasHeader_ = &line;
      if (line.fields.size() < 2 || !IsCount(line.fields[1], aliasCount_)) {
        Problem(line, "AF needs the count of the flag sets that follow");
        aliasCount_ = 0;
      }
      return;
    }
    std::vector<Flag> flags;
    if (line.fields.size() >= 2) ReadFlags(line.fields[1], rules_.format, flags);
    std::sort(flags.begin(), flags.end());
    flags.erase(std::unique(flags.begin(), flags.end()), flags.end());
    rules_.aliases.push_back(std::move(flags));
  }

  void AliasesEnd() {
    if (aliasHeader_ && aliasCount_ != 0 && aliasCount_ != rules_.aliases.size()) {
      Problem(*aliasHeader_, "AF promises " + std::to_string(aliasCount_) + " flag sets and " +
                                 std::to_string(rules_.aliases.size()) + " follow");
    }
  }

  Flag OneFlag(const Line& line) {
    const Flag f = line.fields.size() < 2 ? 0 : ReadFlag(line.fields[1], rules_.format);
    if (f == 0) Problem(line, std::string(line.fields[0]) + " names no flag");
    return f;
  }

  // The directives it reads, one row each. The affix lines come first, as
  // most lines are theirs.
  static const Directive kDirectives[];

  static const Directive* Find(std::string_view name);

  // A line of the in-order pass. Any line but a rule's ends the class whose
  // rules were being read.
  void InOrder(const Line& line) {
    const Directive* directive = line.directive;
    if (directive != nullptr && directive->take == &Reader::Affix) return Affix(line);
    ClassEnd();
    if (directive != nullptr && directive->pass == Pass::inOrder) (this->*directive->take)(line);
  }

  // A line that names one of the special flags.
  template <Flag AffixRules::*kFlag>
  void SpecialFlag(const Line& line) {
    rules_.*kFlag = OneFlag(line);
  }
  // FORBIDDENWORD without a flag keeps the default one.
  void Forbidden(const Line& line) {
    if (const Flag f = OneFlag(line)) rules_.forbidden = f;
  }
  // A line that turns an option on.
  template <bool AffixRules::*kOption>
  void Option(const Line&) {
    rules_.*kOption = true;
  }

  void Ignore(const Line& line) {
    if (line.fields.size() < 2) return Problem(line, "IGNORE names no characters");
    rules_.ignore.Set(Text(line.fields[1]));
  }

  // A line of an ICONV or OCONV table: "ICONV 2" and then two lines
  // "ICONV pattern replacement". True, with the pair in `from` and `to`, for
  // a pair.
  bool ConversionPair(const Line& line, std::string& from, std::string& to) {
    std::size_t count;
    if (line.fields.size() == 2 && IsCount(line.fields[1], count)) return false;
    if (line.fields.size() < 3) {
      Problem(line, std::string(line.fields[0]) + " needs a pattern and what it becomes");
      return false;
    }
    from = Text(line.fields[1]);
    to = Text(line.fields[2]);
    return true;
  }

  void InputPair(const Line& line) {
    std::string from, to;
    if (ConversionPair(line, from, to)) rules_.input.Add(from, to);
  }

  void OutputPair(const Line& line) {
    std::string from, to;
    if (ConversionPair(line, from, to) && SpellsOut(from, to)) rules_.output.Add(from, to);
  }

  // A PFX or SFX line: the header of a class ("SFX A Y 3") or one of the
  // rules that follow it ("SFX A y ies [^aeiou]y").
  void Affix(const Line& line) {
    const std::string_view kind = line.fields[0];
    const std::string_view flag = line.fields.size() < 2 ? "" : line.fields[1];
    if (open_ && open_->kind == kind && open_->flag == flag && open_->left > 0) {
      if (open_->left != kUncounted) --open_->left;
      ++open_->given;
      Rule(line, open_->cross);
      if (open_->left == 0) open_.reset();
      return;
    }
    ClassEnd();
    if (line.fields.size() < 3) {
      return Problem(line, std::string(kind) + " needs a flag, Y or N and a count");
    }
    std::size_t count = 0;
    const bool counted = line.fields.size() >= 4 && IsCount(line.fields[3], count);
    if (counted && (line.fields.size() == 4 || line.fields[4].front() == '#')) {
      if (count > 0) open_ = Open{kind, flag, line.fields[2] == "Y", count, 0, &line};
      return;
    }
    if (line.fields.size() == 3) {
      // A header without its count: the rules are taken as they come.
      Problem(line, std::string(kind) + " " + std::string(flag) + " needs the count of its rules");
      open_ = Open{kind, flag, line.fields[2] == "Y", kUncounted, 0, &line};
      return;
    }
    Problem(line, std::string(kind) + " " + std::string(flag) +
                      ": neither a class header (flag, Y or N, count) nor a rule of one");
  }

  // Ends the class whose rules were being read, saying so if it promised more.
  void ClassEnd() {
    if (open_ && open_->left != kUncounted && open_->left > 0) {
      Problem(*open_->header, std::string(open_->kind) + " " + std::string(open_->flag) +
                                  " promises " + std::to_string(open_->left + open_->given) +
                                  " rules and " + std::to_string(open_->given) + " follow");
    }
    open_.reset();
  }

  void Rule(const Line& line, bool cross) {
    const std::vector<std::string_view>& f = line.fields;
    if (f.size() < 4) {
      return Problem(line, "a rule of " + std::string(f[0]) + " " + std::string(f[1]) +
                               " needs what to strip and what to add");
    }
    AffixRule rule;
    rule.prefix = f[0] == "PFX";
    rule.cross = cross;
    rule.flag = ReadFlag(f[1], rules_.format);
    if (f[2] != "0") rule.strip = Text(f[2]);
    std::string_view append = f[3];
    const std::size_t slash = append.find('/');
    if (slash != std::string_view::npos) {
      rules_.ReadFlagField(append.substr(slash + 1), rule.more);
      append = append.substr(0, slash);
    }
    if (append != "0") rule.append = Text(append);
    // No word the spelling library looks up holds a NUL byte (it ends one).
    if (rule.append.find('\0') != std::string::npos) {
      return Problem(
          line, "a rule of " + std::string(f[0]) + " " + std::string(f[1]) + " adds a NUL byte");
    }
    const std::string condition = f.size() >= 5 ? Text(f[4]) : ".";
    Condition::Error error;
    auto read = Condition::Read(condition, error);
    if (!read) {
      return Problem(line, "the condition " + Quoted(condition) + " " + Condition::Says(error));
    }
    rule.condition = std::move(*read);
    rules_.rules.push_back(std::move(rule));
  }

  // False when stopped.
  bool Finish() {
    for (std::size_t i = 0; i < rules_.rules.size(); ++i) {
      if (!Serve()) return false;
      AffixRule& r = rules_.rules[i];
      rules_.ignore.RemoveFrom(r.strip);
      rules_.ignore.RemoveFrom(r.append);
      r.needAffix = HasFlag(r.more, rules_.needAffix);
      r.refused = HasFlag(r.more, rules_.onlyInCompound) ||
                  (rules_.forbidWarn && HasFlag(r.more, rules_.warn));
      r.circumfix = HasFlag(r.more, rules_.circumfix);
      AffixRules::Classes& c = rules_.byFlag[r.flag];
      (r.prefix ? c.prefixes : c.suffixes).push_back(static_cast<std::uint32_t>(i));
    }
    return true;
  }

  struct Open {
    std::string_view kind, flag;
    bool cross;
    std::size_t left, given;
    const Line* header;
  };

  const std::function<bool()>& serve_;
  bool& stopped_;
  int sinceServed_ = 0;
  AffixRules rules_;
  bool charsetSeen_ = false;
  bool formatSeen_ = false;
  const Line* aliasHeader_ = nullptr;
  std::size_t aliasCount_ = 0;
  std::optional<Open> open_;
};

const Directive Reader::kDirectives[] = {
    {"SFX", Pass::inOrder, &Reader::Affix},
    {"PFX", Pass::inOrder, &Reader::Affix},
    {"SET", Pass::format, &Reader::Set},
    {"FLAG", Pass::format, &Reader::FlagLine},
    {"AF", Pass::aliases, &Reader::Alias},
    {"NEEDAFFIX", Pass::inOrder, &Reader::SpecialFlag<&AffixRules::needAffix>},
    {"PSEUDOROOT", Pass::inOrder, &Reader::SpecialFlag<&AffixRules::needAffix>},
    {"ONLYINCOMPOUND", Pass::inOrder, &Reader::SpecialFlag<&AffixRules::onlyInCompound>},
    {"FORBIDDENWORD", Pass::inOrder, &Reader::Forbidden},
    {"CIRCUMFIX", Pass::inOrder, &Reader::SpecialFlag<&AffixRules::circumfix>},
    {"WARN", Pass::inOrder, &Reader::SpecialFlag<&AffixRules::warn>},
    {"FORBIDWARN", Pass::inOrder, &Reader::Option<&AffixRules::forbidWarn>},
    {"FULLSTRIP", Pass::inOrder, &Reader::Option<&AffixRules::fullStrip>},
    {"COMPLEXPREFIXES", Pass::inOrder, &Reader::Option<&AffixRules::complexPrefixes>},
    {"IGNORE", Pass::inOrder, &Reader::Ignore},
    {"ICONV", Pass::inOrder, &Reader::InputPair},
    {"OCONV", Pass::inOrder, &Reader::OutputPair},
};

const Directive* Reader::Find(std::string_view name) {
  for (const Directive& directive : kDirectives) {
    if (directive.name == name) return &directive;
  }
  return nullptr;
}

}  // namespace

AffixRules ReadAffixFile(std::string_view bytes, const std::function<bool()>& serve,
                         bool& stopped) {
  stopped = false;
  return Reader(serve, stopped).Read(bytes);
}

}  // namespace spelling
