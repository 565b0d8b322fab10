#include "text/CodePage.h"

#include <unicode/uchar.h>
#include <unicode/ucsdet.h>
#include <unicode/uscript.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "text/Charset.h"
#include "text/Unicode.h"

namespace text {
namespace {

// The code pages a word list may be in, in the order that settles a tie
// nothing else settles, each with the names ICU's detector vouches for it by
// (the detector names the ISO code page where the Windows one differs only
// in bytes the text lacks, and knows no Baltic, Vietnamese or Thai one).
struct Candidate {
  std::string_view name;
  std::array<std::string_view, 3> detectedAs;
};
constexpr Candidate kCandidates[] = {
    {"windows-1252", {"ISO-8859-1", "windows-1252"}},
    {"windows-1250", {"ISO-8859-2", "windows-1250"}},
    {"windows-1251", {"windows-1251"}},
    {"KOI8-R", {"KOI8-R"}},
    {"KOI8-U", {"KOI8-R"}},
    {"windows-1253", {"ISO-8859-7", "windows-1253"}},
    {"windows-1255", {"ISO-8859-8", "ISO-8859-8-I", "windows-1255"}},
    {"windows-1256", {"windows-1256"}},
    {"windows-1254", {"ISO-8859-9", "windows-1254"}},
    {"windows-1257", {}},
    {"windows-1258", {}},
    {"windows-874", {}},
    {"ISO-8859-2", {"ISO-8859-2", "windows-1250"}},
    {"ISO-8859-5", {"ISO-8859-5"}},
    {"ISO-8859-6", {"ISO-8859-6"}},
    {"ISO-8859-7", {"ISO-8859-7", "windows-1253"}},
    {"ISO-8859-8", {"ISO-8859-8", "ISO-8859-8-I", "windows-1255"}},
    {"ISO-8859-4", {}},
    {"ISO-8859-13", {}},
    {"ISO-8859-15", {"ISO-8859-1", "windows-1252"}},
};
constexpr std::size_t kCount = std::size(kCandidates);

// What a byte stands for in one code page, as far as telling words goes.
enum class Kind : std::uint8_t { other, neutral, lower, upper, caseless, mark };
struct ByteClass {
  Kind kind = Kind::other;
  std::int16_t script = -1;  // -1 for characters of every script
};
using Table = std::array<ByteClass, 256>;

ByteClass ClassOf(char32_t c) {
  if (c < 0x80) {
    if (c >= 'a' && c <= 'z') return {Kind::lower, USCRIPT_LATIN};
    if (c >= 'A' && c <= 'Z') return {Kind::upper, USCRIPT_LATIN};
    return {Kind::neutral, -1};
  }
  const auto cp = static_cast<UChar32>(c);
  Kind kind = Kind::other;
  switch (u_charType(cp)) {
    case U_LOWERCASE_LETTER:
      kind = Kind::lower;
      break;
    case U_UPPERCASE_LETTER:
    case U_TITLECASE_LETTER:
      kind = Kind::upper;
      break;
    case U_OTHER_LETTER:
    case U_MODIFIER_LETTER:
      kind = Kind::caseless;
      break;
    case U_NON_SPACING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_ENCLOSING_MARK:
      kind = Kind::mark;
      break;
    default:
      return {};
  }
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(cp, &status);
  if (U_FAILURE(status) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED) {
    return {kind, -1};
  }
  return {kind, static_cast<std::int16_t>(script)};
}

const std::vector<Table>& Tables() {
  static const std::vector<Table> tables = [] {
    std::vector<Table> t(kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
      const std::optional<Charset> set = Charset::Named(kCandidates[i].name);
      for (unsigned b = 0; b < 256; ++b) {
        const std::string_view utf8 = set ? set->Char(static_cast<unsigned char>(b)) : "";
        std::size_t length = 0;
        const char32_t c =
            utf8.empty() ? kNotUtf8 : NextChar(utf8.data(), utf8.data() + utf8.size(), length);
        t[i][b] = c == kNotUtf8 ? ByteClass{} : ClassOf(c);
      }
    }
    return t;
  }();
  return tables;
}

// Whether `line` reads as a word in the code page of `t`: it starts with a
// letter that is no capital, holds no capital after it and no symbol, and its
// letters are of one script.
bool ReadsAsWord(const Table& t, std::string_view line) {
  const Kind first = t[static_cast<unsigned char>(line[0])].kind;
  if (first != Kind::lower && first != Kind::caseless) return false;
  std::int16_t script = -1;
  int letters = 0;
  bool ascii = false;
  for (const char ch : line) {
    const auto b = static_cast<unsigned char>(ch);
    const ByteClass c = t[b];
    if (c.kind == Kind::other || c.kind == Kind::upper) return false;
    if (c.kind == Kind::lower || c.kind == Kind::caseless) ++letters;
    ascii |= b < 0x80 && c.kind == Kind::lower;
    if (c.script < 0) continue;
    if (script < 0) script = c.script;
    if (script != c.script) return false;
  }
  // A Latin word has a letter of a to z among its accented ones; a line of
  // accented letters alone is another alphabet read in a Latin code page
  // (שלום in Windows-1252 is ùìåí).
  return script != USCRIPT_LATIN || ascii || letters < 2;
}

// How far ICU's detector vouches for each candidate, from what it makes of
// `text`: the confidence (0 to 100) of its best match naming it.
std::array<int, kCount> Vouched(std::string_view text) {
  std::array<int, kCount> vouched{};
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status),
                                                                      &ucsdet_close);
  if (U_FAILURE(status)) return vouched;
  ucsdet_setText(detector.get(), text.data(), static_cast<int32_t>(text.size()), &status);
  int32_t found = 0;
  const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &found, &status);
  if (U_FAILURE(status)) return vouched;
  for (int32_t m = 0; m < found; ++m) {
    UErrorCode s = U_ZERO_ERROR;
    const char* name = ucsdet_getName(matches[m], &s);
    const int confidence = ucsdet_getConfidence(matches[m], &s);
    if (U_FAILURE(s) || name == nullptr) continue;
    for (std::size_t i = 0; i < kCount; ++i) {
      for (const std::string_view as : kCandidates[i].detectedAs) {
        if (!as.empty() && as == name && confidence > vouched[i]) vouched[i] = confidence;
      }
    }
  }
  return vouched;
}

}  // namespace

std::string GuessCodePage(std::string_view sample) {
  // Only the lines with bytes past ASCII tell code pages apart.
  std::vector<std::string_view> lines;
  std::string telling;
  for (std::size_t start = 0; start < sample.size();) {
    std::size_t end = sample.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = sample.size();
    const std::string_view line = sample.substr(start, end - start);
    bool high = false;
    for (const char c : line) high |= static_cast<unsigned char>(c) >= 0x80;
    if (high) {
      lines.push_back(line);
      telling.append(line).push_back('\n');
    }
    start = end + 1;
  }
  if (lines.empty()) return std::string(kDefaultCodePage);

  const std::vector<Table>& tables = Tables();
  std::array<std::size_t, kCount> words{};
  std::size_t most = 0;
  for (std::size_t i = 0; i < kCount; ++i) {
    for (const std::string_view line : lines) words[i] += ReadsAsWord(tables[i], line) ? 1 : 0;
    if (words[i] > most) most = words[i];
  }
  if (most == 0) return std::string(kDefaultCodePage);

  std::size_t chosen = kCount;
  std::size_t tied = 0;
  for (std::size_t i = 0; i < kCount; ++i) {
    if (words[i] != most) continue;
    if (chosen == kCount) chosen = i;
    ++tied;
  }
  if (tied > 1) {
    const std::array<int, kCount> vouched = Vouched(telling);
    const std::size_t first = chosen;
    for (std::size_t i = 0; i < kCount; ++i) {
      if (words[i] == most && vouched[i] > vouched[chosen]) chosen = i;
    }
    // The default stays unless the detector is clearly surer of another: on
    // a handful of words it gives a Czech reading of Spanish 15 and a
    // Romanian one of French 75 against 56.
    constexpr int kClearlyBetter = 20;
    if (first == 0 && vouched[chosen] < vouched[0] + kClearlyBetter) chosen = first;
  }
  return std::string(kCandidates[chosen].name);
}

}  // namespace text
