// Spelling dictionaries (NAME.dic with NAME.aff): the forms the reader makes
// for each kind of rule, each flag format and each encoding; the affix
// file's lines it cannot read, named with their numbers; and a load through
// the Load Dictionary command on the in-memory host: the live count, Stop,
// the window served, and the footer's word on the affix file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "spelling/AffixFile.h"
#include "spelling/Condition.h"
#include "spelling/ConversionTable.h"
#include "spelling/InputConversion.h"
#include "spelling/Lines.h"
#include "spelling/SpellingDictionary.h"
#include "spelling/WordForms.h"
#include "tests/SpellingFixtures.h"
#include "tests/Utf8.h"
#include "tests/WordFiles.h"
#include "text/Charset.h"

namespace {

using C = Control;
using Words = std::vector<std::string>;
using namespace std::string_literals;

// Reads an affix text and a dictionary text from memory into a KeepAll receiver, copies the
// SpellingRead summary out when asked, and returns the kept forms through Sorted, so tests need
// not care in what order they were made.
Words Read(std::string_view aff, std::string_view dic, spelling::SpellingRead* read = nullptr) {
  KeepAll keep;
  const spelling::SpellingRead r = spelling::ReadSpellingDictionaryText(aff, dic, keep);
  if (read != nullptr) *read = r;
  return keep.Sorted();
}

// --- each kind of rule ---------------------------------------------------------

class Rules : public testing::TestWithParam<SpellingFixture> {};

// Each fixture's forms must come out exactly, with no problem and an outcome of read, neither
// stopped nor capped; every refused word must be absent.
TEST_P(Rules, MakeEveryFormAcceptedOnItsOwnOnce) {
  const SpellingFixture& f = GetParam();
  spelling::SpellingRead read;
  const Words forms = Read(f.aff, f.dic, &read);
  EXPECT_EQ(forms, f.forms);
  // gtest builds the message after << only on failure, so front() is read only when a problem
  // exists.
  EXPECT_TRUE(read.problems.empty()) << read.problems.front().what;
  EXPECT_EQ(read.outcome, spelling::SpellingRead::Outcome::read);
  for (const std::string& w : f.refused) {
    EXPECT_EQ(std::count(forms.begin(), forms.end(), w), 0) << w;
  }
}

INSTANTIATE_TEST_SUITE_P(Spelling, Rules, testing::ValuesIn(SpellingFixtures()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every rule's forms are the same whatever ends the lines of the two files.
struct LineEnds {
  const char* name;
  const char* end;
};

void PrintTo(const LineEnds& e, std::ostream* os) {
  *os << e.name;
}

class RulesAndLineEnds : public testing::TestWithParam<std::tuple<SpellingFixture, LineEnds>> {};

TEST_P(RulesAndLineEnds, SplitLinesAsAPlainList) {
  const auto& [f, ends] = GetParam();
  // Turns every LF into the chosen ending; the next search starts past the ending just written, so
  // the LF of CR LF is not found again and the loop ends.
  const auto with = [&](std::string text) {
    for (std::size_t at = text.find('\n'); at != std::string::npos;
         at = text.find('\n', at + std::strlen(ends.end))) {
      text.replace(at, 1, ends.end);
    }
    return text;
  };
  spelling::SpellingRead read;
  EXPECT_EQ(Read(with(f.aff), with(f.dic), &read), f.forms);
  EXPECT_TRUE(read.problems.empty()) << read.problems.front().what;
}

INSTANTIATE_TEST_SUITE_P(Spelling, RulesAndLineEnds,
                         testing::Combine(testing::ValuesIn(SpellingFixtures()),
                                          testing::Values(LineEnds{"cr_lf", "\r\n"},
                                                          LineEnds{"cr", "\r"})),
                         [](const auto& info) {
                           // Test names join the fixture's name and the line end's, as in a
                           // fixture name followed by _cr_lf.
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

// --- encodings ------------------------------------------------------------------

struct EncodingCase {
  const char* name;
  std::string set;   // the SET line, empty for none
  std::string stem;  // the dictionary word and the suffix, in that encoding
  std::string suffix;
  Words forms;  // UTF-8
};

void PrintTo(const EncodingCase& c, std::ostream* os) {
  *os << c.name;
}

class Encodings : public testing::TestWithParam<EncodingCase> {};

TEST_P(Encodings, WordsAndAffixesComeOutAsUtf8) {
  const EncodingCase& c = GetParam();
  // One suffix class A whose single rule strips nothing and adds the suffix under the condition .,
  // and a dictionary of one stem taking A, so the forms are the stem and the stem with the suffix,
  // both expected in UTF-8.
  const std::string aff = c.set + "SFX A Y 1\nSFX A 0 " + c.suffix + " .\n";
  EXPECT_EQ(Read(aff, "1\n" + c.stem + "/A\n"), c.forms);
}

// no_set_is_iso8859_1 gives the same bytes as the ISO8859-1 case without a SET line and must make
// the same forms.
INSTANTIATE_TEST_SUITE_P(
    Spelling, Encodings,
    testing::Values(
        EncodingCase{"utf8", "SET UTF-8\n", "\xC3\xA9t\xC3\xA9", "s", {"été", "étés"}},
        EncodingCase{"iso8859_1", "SET ISO8859-1\n", "\xE9t\xE9", "s", {"été", "étés"}},
        EncodingCase{"no_set_is_iso8859_1", "", "\xE9t\xE9", "s", {"été", "étés"}},
        EncodingCase{"iso8859_2",
                     "SET ISO8859-2\n",
                     "\xBE"
                     "ena",
                     "\xE1",
                     {"žena", "ženaá"}},
        EncodingCase{
            "iso8859_7", "SET ISO8859-7\n", "\xEB\xFC\xE3\xEF\xF2", "\xE9", {"λόγος", "λόγοςι"}},
        EncodingCase{"iso8859_15", "SET ISO8859-15\n", "\xBDuvre", "s", {"œuvre", "œuvres"}},
        EncodingCase{"koi8_r", "SET KOI8-R\n", "\xCD\xC9\xD2", "\xCF\xCD", {"мир", "миром"}},
        EncodingCase{"koi8_u", "SET KOI8-U\n", "\xA7\xC4\xC5\xD1", "\xCD\xC9", {"їдея", "їдеями"}},
        EncodingCase{"microsoft_cp1251",
                     "SET microsoft-cp1251\n",
                     "\xEC\xE8\xF0",
                     "\xEE\xEC",
                     {"мир", "миром"}},
        EncodingCase{"cp1250", "SET cp1250\n", "\x9E\x61", "\x9A", {"ža", "žaš"}},
        EncodingCase{"cp1252", "SET windows-1252\n", "\x9C\x75vre", "s", {"œuvre", "œuvres"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Spelling, CharsetNamesAsAffixFilesWriteThem) {
  struct Row {
    const char* name;
    bool known;
  };
  // Names are matched as affix files write them, UTF-8 in either case among them; an unknown name
  // and the empty name give no charset.
  for (const Row& r : {Row{"UTF-8", true}, Row{"utf-8", true}, Row{"ISO8859-5", true},
                       Row{"ISO-8859-13", true}, Row{"KOI8-R", true}, Row{"microsoft-cp1251", true},
                       Row{"cp1257", true}, Row{"TIS620-2533", true}, Row{"ISCII-DEVANAGARI", true},
                       Row{"no-such-encoding", false}, Row{"", false}}) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(text::Charset::Named(r.name).has_value(), r.known);
  }
  EXPECT_EQ(text::Charset::Named("ISCII-DEVANAGARI")->ToUtf8("\xA4"), "\u0905");  // अ
}

TEST(Spelling, ConversionTablesApplyAsTheSpellingLibraryDoes) {
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string word;
    std::string converted;  // the word itself when nothing changes
  };
  // In abac with a → 1 and ab → 2, the longer ab wins at the first place and a at the third,
  // giving 21c; at the end of aba only an end pattern or an anywhere pattern applies, so _a → S
  // never fires there.
  const Row rows[] = {
      {"longest pattern at each place", {{"a", "1"}, {"ab", "2"}}, "abac", "21c"},
      {"pattern marked for the start", {{"_a", "X"}}, "aba", "Xba"},
      {"pattern marked for the end", {{"a_", "X"}}, "aba", "abX"},
      {"whole word before anywhere", {{"_a_", "W"}, {"a", "Y"}}, "a", "W"},
      {"end falls back to anywhere, not to the start", {{"_a", "S"}, {"a", "A"}}, "aba", "SbA"},
      {"a ligature spelled out", {{"\u0133", "ij"}}, "vr\u0133", "vrij"},
      {"nothing to change", {{"x", "y"}}, "abc", "abc"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    spelling::ConversionTable table;
    for (const auto& [from, to] : r.pairs) table.Add(from, to);
    // out is primed so the check sees Convert leave it alone and return false when nothing
    // changes, and return true with the converted word otherwise.
    std::string out = "unchanged";
    EXPECT_EQ(table.Convert(r.word, out), r.converted != r.word);
    EXPECT_EQ(out, r.converted != r.word ? r.converted : "unchanged");
  }
}

TEST(Spelling, InputConversionTellsTheFormsItWouldChange) {
  // Patterns of several first bytes, some sharing one (as fr's vowels and
  // combining accents do), a pair that changes nothing, and marks of the
  // word's start and end.
  spelling::InputConversion iconv;
  for (const auto& [from, to] :
       std::vector<std::pair<std::string, std::string>>{{"a\u0300", "\u00E0"},
                                                        {"a\u0301", "\u00E1"},
                                                        {"e\u0301", "\u00E9"},
                                                        {"\u2019", "'"},
                                                        {"_x", "ks"},
                                                        {"q_", "k"},
                                                        {"o", "o"}}) {
    iconv.Add(from, to);
  }
  struct Row {
    const char* name;
    std::string form;
    bool changes;
  };
  // Changes takes start and end marks as anywhere, so taxi and quiet count as changed though no x
  // starts taxi and no q ends quiet; it says true only for a whole pattern whose replacement
  // differs, so foo stays false.
  const Row rows[] = {
      {"no pattern in it", "word", false},
      {"each pattern of a first byte", "va\u0300", true},
      {"the other pattern of that byte", "va\u0301", true},
      {"a pattern of another first byte", "cafe\u0301", true},
      {"a first byte without the rest", "aa\u0302", false},
      {"the first two bytes without the rest", "te\u0300", false},
      {"a form ending in a pattern's first byte", "va", false},
      {"an apostrophe", "l\u2019eau", true},
      {"a start mark taken as anywhere", "taxi", true},
      {"an end mark taken as anywhere", "quiet", true},
      {"a pair that changes nothing", "foo", false},
      {"the empty form", "", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(iconv.Changes(r.form), r.changes);
  }
  // What the table makes of a word keeps the marks.
  std::string out;
  // Convert keeps the marks: only the x at the start of xax becomes ks.
  EXPECT_TRUE(iconv.Convert("xax", out));
  EXPECT_EQ(out, "ksax");
  // A table of one-byte patterns alone.
  spelling::InputConversion bytes;
  // A table whose patterns are each one byte is checked too.
  bytes.Add("x", "ks");
  EXPECT_TRUE(bytes.Changes("taxi"));
  EXPECT_FALSE(bytes.Changes("tail"));
}

TEST(Spelling, ConditionsFitTheEdgeOfAWordAsWritten) {
  struct Row {
    const char* name;
    const char* condition;
    const char* word;
    bool fromEnd;
    bool fits;
  };
  // A place is one character however many bytes it takes, so the two-byte é at the start of été
  // fits [éè]; a condition of more places than the word, such as [ab]cat against cat or ...
  // against ab, never fits.
  const Row rows[] = {
      {"no places fits the empty word", "", "", true, true},
      {"a lone dot fits a one-letter word", ".", "a", true, true},
      {"a lone dot needs a character", ".", "", true, false},
      {"dots need as many characters", "...", "ab", false, false},
      {"a set at the end", "[^aeiou]y", "fly", true, true},
      {"a set excluded at the end", "[^aeiou]y", "day", true, false},
      {"a character at the start", "un", "undo", false, true},
      {"a place is a character, not a byte", "[éè]t", "été", false, true},
      {"longer than the word never fits", "[ab]cat", "cat", true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    spelling::Condition::Error error;
    const auto condition = spelling::Condition::Read(r.condition, error);
    ASSERT_TRUE(condition.has_value());
    EXPECT_EQ(error, spelling::Condition::Error::none);
    // The Edge is built for the same end the condition is tested from.
    spelling::Condition::Edge edge(r.word, r.fromEnd);
    EXPECT_EQ(condition->Fits(edge, r.fromEnd), r.fits);
  }
}

TEST(Spelling, AConditionWithABracketLeftOpenIsNamed) {
  // A bracket opened and never closed, at the start, after a letter or alone, makes Read return
  // nothing and set bracketLeftOpen, whose text Says gives and the affix problems quote.
  for (const char* written : {"[^y", "a[bc", "["}) {
    SCOPED_TRACE(written);
    spelling::Condition::Error error = spelling::Condition::Error::none;
    EXPECT_FALSE(spelling::Condition::Read(written, error).has_value());
    EXPECT_EQ(error, spelling::Condition::Error::bracketLeftOpen);
    EXPECT_STREQ(spelling::Condition::Says(error), "leaves [ open");
  }
}

TEST(Spelling, ALongLineIsLookedThroughServingTheWindow) {
  // Three lines, the second of 5 MiB: the window is served while the text
  // is looked through for line ends, and a stop ends the lines there (here
  // before the first, as the first LF is after the long line).
  const std::string text = "first\r" + std::string(5 << 20, 'x') + "\r\nlast";
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped" : "served");
    int served = 0;
    // The callback serves the window and returns whether to go on; returning false stops the
    // lines.
    spelling::Lines lines(text, [&] {
      ++served;
      return !stop;
    });
    std::vector<std::size_t> sizes;
    for (std::string_view line; lines.Next(line);) sizes.push_back(line.size());
    // Served at least four times when the lines run out and at least once when the first call
    // stops them; stopped, Lines hands out no line here.
    EXPECT_GE(served, stop ? 1 : 4);
    EXPECT_EQ(lines.Stopped(), stop);
    // A CR alone and a CR LF each end a line: 5 bytes of first, 5 MiB of x and 4 bytes of last.
    const std::vector<std::size_t> whole = {5, std::size_t{5} << 20, 4};
    EXPECT_EQ(sizes, stop ? std::vector<std::size_t>() : whole);
  }
}

TEST(Spelling, FilingManyRulesServesTheWindow) {
  // 200 rules, each allowing 200 characters at the word's end: 40,000 keys
  // to file them under.
  std::u32string set;
  for (char32_t c = 0x3B1; c < 0x3B1 + 200; ++c) set += c;
  // One suffix class of 200 rules, each adding s and its number under a bracket of the 200
  // characters built above.
  std::string aff = "SET UTF-8\nSFX A Y 200\n";
  for (int i = 0; i < 200; ++i) aff += "SFX A 0 s" + std::to_string(i) + " [" + Utf8(set) + "]\n";
  bool stopped = false;
  // The rules are read with a callback that always goes on; only the filing done by WordForms is
  // checked for serving and stopping.
  const spelling::AffixRules rules = spelling::ReadAffixFile(
      aff, [] { return true; }, stopped);
  ASSERT_EQ(rules.rules.size(), 200u);
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped" : "served");
    int served = 0;
    const spelling::WordForms forms(rules, [&] {
      ++served;
      return !stop;
    });
    // Filing serves the window at least twice when it runs out, and a stop at the first call
    // leaves WordForms marked stopped.
    EXPECT_GE(served, stop ? 1 : 2);
    EXPECT_EQ(forms.Stopped(), stop);
  }
}

// --- lines it cannot read ---------------------------------------------------------

TEST(Spelling, AffixLinesThatCannotBeReadAreNamedAndTheRestLoads) {
  struct Row {
    const char* name;
    std::string aff;
    int line;
    const char* what;
  };
  // Class A is sound in every row, so cat/A must still give cats whichever line is broken.
  const std::string rules = "SFX A Y 1\nSFX A 0 s .\n";
  const Row rows[] = {
      {"unknown encoding", "SET MARTIAN-1\n" + rules, 1, "unknown encoding \"MARTIAN-1\""},
      {"unknown flag format", "FLAG wide\n" + rules, 1, "FLAG must be long, num or UTF-8"},
      {"class header without its count", rules + "SFX B Y\nSFX B 0 ed .\n", 3,
       "SFX B needs the count of its rules"},
      {"rule before its header", "SFX B 0 ed .\n" + rules, 1, "neither a class header"},
      {"rule without what to add", rules + "SFX B Y 2\nSFX B 0\nSFX B 0 ed .\n", 4,
       "a rule of SFX B needs what to strip and what to add"},
      {"condition with an open bracket", rules + "SFX B Y 2\nSFX B 0 ed [^y\nSFX B 0 ed .\n", 4,
       "the condition \"[^y\" leaves [ open"},
      {"header promising more rules", rules + "SFX B Y 3\nSFX B 0 ed .\nNEEDAFFIX N\n", 3,
       "SFX B promises 3 rules and 1 follow"},
      {"special flag missing", "NEEDAFFIX\n" + rules, 1, "NEEDAFFIX names no flag"},
      {"conversion without its replacement", "ICONV 1\nICONV x\n" + rules, 2,
       "ICONV needs a pattern and what it becomes"},
      {"output conversion without its replacement", "OCONV 1\nOCONV x\n" + rules, 2,
       "OCONV needs a pattern and what it becomes"},
      {"alias count not a number", "AF x\n" + rules, 1, "AF needs the count"},
      {"line longer than 64 KiB", rules + "TRY " + std::string(70000, 'a') + "\n", 3,
       "it is longer than 65536 bytes"},
      {"rule adding a NUL byte", rules + "SFX B Y 1\nSFX B 0 e\0d .\n"s, 4,
       "a rule of SFX B adds a NUL byte"},
      {"line numbers counted at CR alone", "SET UTF-8\rSFX A Y 1\rSFX A 0 s .\rFLAG wide\r", 4,
       "FLAG must be long"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    spelling::SpellingRead read;
    const Words forms = Read(r.aff, "2\ncat/A\ndog/B\n", &read);
    EXPECT_EQ(read.problems.size(), 1u);
    // A missing problem has already failed the check above; continue keeps the next lines from
    // reading an empty list.
    if (read.problems.empty()) continue;
    EXPECT_EQ(read.problems[0].line, r.line);
    EXPECT_NE(read.problems[0].what.find(r.what), std::string::npos) << read.problems[0].what;
    // The rest of the file is used: class A still makes its forms.
    EXPECT_NE(std::find(forms.begin(), forms.end(), "cats"), forms.end());
  }
}

TEST(Spelling, CommentsBlankLinesAndOtherDirectivesAreNoProblem) {
  spelling::SpellingRead read;
  // Comments, blank and indented comment lines, a comment after a class header, directives the
  // reader does not use and their tables, and an extra field after a rule's condition all pass
  // without a problem.
  const Words forms = Read(
      "# a comment\n\nTRY abc\nREP 1\nREP a b\nCOMPOUNDRULE 1\nCOMPOUNDRULE ab\nKEY qwe\n"
      "SFX A Y 1 # the class\n  # inside\nSFX A 0 s . po:plural\n",
      "1\ncat/A\n", &read);
  EXPECT_EQ(forms, (Words{"cat", "cats"}));
  EXPECT_TRUE(read.problems.empty());
}

TEST(Spelling, OnlyNamesEndingInDicHaveAnAffixFile) {
  struct Row {
    const char* path;
    const char* affix;
  };
  // Only a name ending in .dic, lower case, with something before the dot, gets the affix file
  // beside it; every other name gets the empty string.
  for (const Row& r : {Row{"/usr/share/hunspell/en_US.dic", "/usr/share/hunspell/en_US.aff"},
                       Row{"words.dic", "words.aff"}, Row{"words.txt", ""}, Row{"dic", ""},
                       Row{"/w/.dic", ""}, Row{"words.DIC", ""}, Row{"words.dic.txt", ""}}) {
    SCOPED_TRACE(r.path);
    EXPECT_EQ(spelling::AffixFileFor(r.path), r.affix);
  }
}

// --- any input ---------------------------------------------------------------------

TEST(Spelling, BytesOfAnyKindMakeNoTrouble) {
  // Twenty-two bytes with a NUL among them, so the length is given and the string does not stop at
  // the NUL.
  const std::string garbage("\xFF\xFE\x00SFX\t\t/\\/\xC3[[[]]\r\r\n\n\x80", 22);
  // Numeric flags, an alias table, a rule adding a lone byte under an open bracket, a rule whose
  // affix carries a flag with garbage after it, and a prefix of broken UTF-8.
  const std::string aff = "FLAG num\nAF 1\nAF 1,2\nSFX 1 Y 2\nSFX 1 0 \xC3 [\xFF\nSFX 1 0 s/9 ." +
                          garbage + "\nPFX 2 Y 1\nPFX 2 \xE2\x82 x \xE2\n";
  // Dictionaries with a huge count, nothing but garbage, garbage with a flag, an empty word with a
  // flag, a multibyte word, and no text at all.
  for (const std::string& dic :
       {std::string("999999999999\n"), garbage, "1\n" + garbage + "/1\n", std::string("1\n/1\n"),
        std::string("2\na/1\n\xE2\x82\xAC/1\n"), std::string()}) {
    KeepAll keep;
    spelling::ReadSpellingDictionaryText(aff, dic, keep);
    Words sorted = keep.Sorted();
    // The read only has to return, with each form kept at most once.
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  }
}

// A pair whose rules make many forms: 100 words a1 ... a100 of ten forms
// each (the word and nine suffixes), a forbidden word, one that needs an
// affix, one only for compounds, and two words that stand alone.
const std::string kManyFormsAff =
    "SET UTF-8\nFORBIDDENWORD F\nNEEDAFFIX N\nONLYINCOMPOUND C\nSFX A Y 9\n" + [] {
      std::string rules;
      // Nine rules adding s, ss and so on up to nine s, each under the condition . so every rule
      // fits any word.
      for (int i = 1; i <= 9; ++i) rules += "SFX A 0 " + std::string(i, 's') + " .\n";
      return rules;
    }();
const std::string kManyFormsDic = [] {
  std::string dic = "105\n";
  for (int i = 1; i <= 100; ++i) dic += "a" + std::to_string(i) + "/A\n";
  // zf is forbidden, zn needs an affix, zc is only for compounds, zplain has no flags and zword
  // takes A.
  return dic + "zf/AF\nzn/AN\nzc/AC\nzplain\nzword/A\n";
}();

TEST(Spelling, PastTheReceiversLimitOnlyTheWordsThemselvesAreMade) {
  struct Row {
    const char* name;
    std::size_t most;     // forms after which the receiver wants only words
    std::size_t affixed;  // forms with a suffix made
    bool capped;
  };
  // a1 ... a100 come in dictionary order with ten forms each, so a limit of 250 is met at a25's
  // last form, leaving 25 × 9 affixed forms, and 255 lets a26 add four more before only words
  // follow. Without a limit, 900 affixed forms come from the a words, 9 from zword and 9 from zn,
  // whose own stem is refused.
  const Row rows[] = {
      {"under the limit: every form", 2000, 100 * 9 + 9 + 9, false},
      {"the limit reached at an entry's end", 250, 25 * 9, true},
      {"the limit reached inside an entry", 255, 25 * 9 + 4, true},
      {"a limit of none: only the words", 0, 0, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    KeepAll keep;
    keep.most = r.most;
    const spelling::SpellingRead read =
        spelling::ReadSpellingDictionaryText(kManyFormsAff, kManyFormsDic, keep);
    EXPECT_EQ(read.outcome, r.capped ? spelling::SpellingRead::Outcome::capped
                                     : spelling::SpellingRead::Outcome::read);
    const Words forms = keep.Sorted();
    Words words = {"zplain", "zword"};
    for (int i = 1; i <= 100; ++i) words.push_back("a" + std::to_string(i));
    // Every stem that stands alone is kept whatever the limit.
    for (const std::string& w : words) {
      EXPECT_TRUE(std::binary_search(forms.begin(), forms.end(), w)) << w;
    }
    // Beyond the 102 stems, what is left are the affixed forms.
    EXPECT_EQ(forms.size() - words.size(), r.affixed);
    // The forbidden, affix-needing and compound-only stems never appear, nor do the forms of zf
    // and zc.
    for (const char* refused : {"zf", "zn", "zc", "zfs", "zcs"}) {
      EXPECT_FALSE(std::binary_search(forms.begin(), forms.end(), refused)) << refused;
    }
    EXPECT_EQ(read.capped, r.capped);
  }
}

TEST(Spelling, AReadingStoppedPastTheLimitStillSaysItWasLimited) {
  struct Row {
    const char* name;
    std::size_t most;
    bool capped;
  };
  // The stop at 300 comes after the 250 limit in the first row and before the 2000 limit in the
  // second, so the outcome is stopped in both and capped only in the first.
  const Row rows[] = {
      {"stopped past the limit", 250, true},
      {"stopped under the limit", 2000, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    KeepAll keep;
    keep.most = r.most;
    keep.stopAt = 300;
    const spelling::SpellingRead read =
        spelling::ReadSpellingDictionaryText(kManyFormsAff, kManyFormsDic, keep);
    EXPECT_EQ(read.outcome, spelling::SpellingRead::Outcome::stopped);
    EXPECT_EQ(read.capped, r.capped);
  }
}

// --- through the Load Dictionary command -------------------------------------------

// A pair NAME.dic and NAME.aff in `folder`; returns the .dic's path.
std::string WritePair(const TempFolder& folder, const std::string& name, const std::string& aff,
                      const std::string& dic) {
  // The affix file is written first; the dictionary path Write returns is what the load is given.
  folder.Write(name + ".aff", aff);
  return folder.Write(name + ".dic", dic);
}

// `n` words a1 ... an, each with class A (its plural).
std::string PluralWords(int n) {
  // The count line comes first, as dictionaries begin; each stem loads as two words, its plural
  // included.
  std::string dic = std::to_string(n) + "\n";
  for (int i = 1; i <= n; ++i) dic += "a" + std::to_string(i) + "/A\n";
  return dic;
}

// Class A adds s to any word.
const char* const kPlural = "SET UTF-8\nSFX A Y 1\nSFX A 0 s .\n";

TEST(SpellingLoad, LoadsTheFormsGroupedAndSearchable) {
  TempFolder folder;
  Harness h;
  // train/RD gives train, trained, retrain and retrained, as both classes allow cross products;
  // retain/D gives two; мир loads alone; Zebra and its form begin with a capital and are left out,
  // so 7 words load.
  const std::string file =
      WritePair(folder, "en", "SET UTF-8\nPFX R Y 1\nPFX R 0 re .\nSFX D Y 1\nSFX D 0 ed .\n",
                "4\ntrain/RD\nretain/D\nмир\nZebra/D\n");
  LoadThroughDialog(h, file);

  // Grouped by first letter, a to z and then the letters past z.
  const Words words = DictWords(h.form);
  for (std::size_t i = 1; i < words.size(); ++i) {
    // Only first characters must not decrease, so the words are grouped, not sorted; a sorted copy
    // checks which words they are.
    EXPECT_LE(Chars(words[i - 1])[0], Chars(words[i])[0]) << words[i];
  }
  Words sorted = words;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted,
            (Words{"retain", "retained", "retrain", "retrained", "train", "trained", "мир"}));
  EXPECT_EQ(h.form.lngDictWords, 7);
  EXPECT_EQ(h.Show(C::lblNumDictWords), "7");
  EXPECT_EQ(h.Show(C::Label8), "7 words from en.dic and en.aff");
  EXPECT_TRUE(h.host.errors.empty());

  // With spelling on, the search keeps only arrangements found among the loaded words, and мир
  // cannot be built from retrained.
  h.SetCheck(C::chkSpell, true);
  h.SetCheck(C::chkShort, true);
  h.Find("retrained");
  Words found = h.Found();
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (Words{"retain", "retained", "retrain", "retrained", "train", "trained"}));
}

TEST(SpellingLoad, CountShownEveryHundredWordsThenAtTheEnd) {
  TempFolder folder;
  Harness h;
  std::vector<std::string> counts;
  // Records the count label at each pump of the load.
  h.host.EveryPump([&](MemoryHost& m) { counts.push_back(m.Text(C::lblNumDictWords)); });
  LoadThroughDialog(h, WritePair(folder, "p", kPlural, PluralWords(125)));

  // Every count shown is a multiple of 100 until the last, 250.
  std::vector<std::string> shown;
  for (const std::string& c : counts) {
    // Consecutive equal readings collapse, so shown lists each value once, in order.
    if (shown.empty() || shown.back() != c) shown.push_back(c);
  }
  EXPECT_EQ(shown.back(), "250");
  for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
    // A blank reading before the first count is passed over.
    if (shown[i].empty()) continue;
    EXPECT_EQ(std::stoi(shown[i]) % 100, 0) << shown[i];
  }
  EXPECT_NE(std::find(shown.begin(), shown.end(), "100"), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "200"), shown.end());
  EXPECT_EQ(h.form.lngDictWords, 250);
  EXPECT_FALSE(h.host.Busy());
  for (C c : {C::btnFind, C::btnLoadDict, C::btnSaveOutput}) EXPECT_TRUE(h.host.Enabled(c));
}

TEST(SpellingLoad, StopOrResetKeepsTheFormsSoFar) {
  for (const C button : {C::btnStop, C::btnReset}) {
    SCOPED_TRACE(button == C::btnStop ? "stop" : "reset");
    TempFolder folder;
    Harness h;
    // Clicked when the count first shows 300.
    bool clicked = false;
    // clicked makes the button pressed only once, at the first pump showing 300.
    h.host.EveryPump([&](MemoryHost& m) {
      if (!clicked && m.Text(C::lblNumDictWords) == "300") {
        clicked = true;
        m.UserClick(button);
      }
    });
    LoadThroughDialog(h, WritePair(folder, "p", kPlural, PluralWords(5000)));

    // Stop and Reset alike keep the 300 words loaded so far, footered as stopped, with no word
    // twice.
    EXPECT_EQ(h.form.lngDictWords, 300);
    EXPECT_EQ(h.Show(C::lblNumDictWords), "300");
    EXPECT_EQ(h.Show(C::Label8), "Stopped: 300 words from p.dic and p.aff");
    Words words = DictWords(h.form);
    std::sort(words.begin(), words.end());
    EXPECT_EQ(std::adjacent_find(words.begin(), words.end()), words.end());
    EXPECT_FALSE(h.host.Busy());
  }
}

TEST(SpellingLoad, WindowIsServedWhileFormsThatAreNoWordsAreMade) {
  // Capitalised words with capitalised prefixes: 200,000 forms and not one
  // word, so the count never moves; the window is served all the same.
  // (Suffixes alone would make no forms: they begin as the word does.)
  std::string aff = "PFX A Y 100\n";
  // Every prefix begins with a capital, so 2000 names × 100 prefixes make 200,000 forms and none
  // loads.
  for (int i = 0; i < 100; ++i) aff += "PFX A 0 Q" + std::to_string(i) + " .\n";
  std::string dic = "2000\n";
  for (int i = 0; i < 2000; ++i) dic += "Name" + std::to_string(i) + "/A\n";
  TempFolder folder;
  Harness h;
  LoadThroughDialog(h, WritePair(folder, "names", aff, dic));
  EXPECT_EQ(h.form.lngDictWords, 0);
  EXPECT_GE(h.host.PumpCalls(), 40u);
}

TEST(SpellingLoad, AffixFileMissingOrUnreadableLoadsThePlainListAndSaysSo) {
  struct Row {
    const char* name;
    bool affixFolder;  // NAME.aff is a folder, which cannot be read as a file
    const char* footer;
  };
  for (const Row& r :
       {Row{"missing", false, "3 words from w.dic, as a plain list: w.aff is missing"},
        Row{"unreadable", true,
            "3 words from w.dic, as a plain list: w.aff cannot be read (Is a "
            "directory)"}}) {
    SCOPED_TRACE(r.name);
    TempFolder folder;
    // A folder named w.aff makes the affix file unreadable rather than missing.
    if (r.affixFolder) std::filesystem::create_directory(folder / "w.aff");
    Harness h;
    LoadThroughDialog(h, folder.Write("w.dic", "3\ntrain/RD\nretain/D\nzoo\n"));
    // Read as today: the count line is no word, the flags stay on the words.
    EXPECT_EQ(DictWords(h.form), (Words{"retain/D", "train/RD", "zoo"}));
    // The footer tells which of the two reasons made it a plain list, and neither raises an error.
    EXPECT_EQ(h.Show(C::Label8), r.footer);
    EXPECT_TRUE(h.host.errors.empty());
  }
}

TEST(SpellingLoad, MalformedAffixLineIsNamedAndTheRestLoads) {
  TempFolder folder;
  Harness h;
  LoadThroughDialog(h, WritePair(folder, "m",
                                 "SET UTF-8\nSFX A Y 1\nSFX A 0 s .\nSFX B Y 2\nSFX B 0\n"
                                 "SFX B 0 ed [^y\nFLAG wide\n",
                                 "1\ncat/AB\n"));
  EXPECT_EQ(DictWords(h.form), (Words{"cat", "cats"}));
  EXPECT_EQ(h.Show(C::Label8),
            "2 words from m.dic and m.aff, whose line 5 and 2 more were skipped: a rule of SFX "
            "B needs what to strip and what to add");
}

TEST(SpellingLoad, PlainListsLoadAsTodayWhateverTheirName) {
  TempFolder folder;
  // A words.aff beside a .txt file is ignored: the name alone decides, and the flags stay on the
  // words.
  folder.Write("words.aff", kPlural);
  Harness h;
  LoadThroughDialog(h, folder.Write("words.txt", "2\ncat/A\ndog\n"));
  EXPECT_EQ(DictWords(h.form), (Words{"cat/A", "dog"}));
  EXPECT_EQ(h.Show(C::Label8), "2 words from words.txt");
}

TEST(SpellingLoad, FilesThatShrinkWhileTheyLoadNeverEndTheProgram) {
  // Each file is cut to half its size at the load's first pump (while it is
  // read, or while the affix file's rules are read) or once 100 words are
  // loaded (while the forms are made). A file cut while it is read is
  // reported and the list loaded before stays; one cut later has been read
  // whole already and loads.
  struct Row {
    const char* name;
    const char* cut;    // "aff" or "dic"
    bool atHundred;     // cut once 100 words are loaded, else at the first pump
    int affComments;    // comment lines that make the affix file longer
    int stems;          // words of the dictionary, each with its plural
    const char* error;  // why the dictionary cannot be loaded; empty when it loads
  };
  const std::string comment = "# a comment line that makes the file longer than it needs\n";
  const Row rows[] = {
      {"dictionary cut while it is read", "dic", false, 0, 100000, "it changed while it was read"},
      {"affix file cut while it is read", "aff", false, 20000, 10,
       "p.aff changed while it was read"},
      {"affix file cut while its rules are read", "aff", false, 2000, 10, ""},
      {"dictionary cut while its forms are made", "dic", true, 0, 100000, ""},
      {"affix file cut while the forms are made", "aff", true, 2000, 100000, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempFolder folder;
    Harness h;
    // A first load of 3 stems leaves 6 words in use, which must survive a load that fails.
    LoadThroughDialog(h, WritePair(folder, "before", kPlural, PluralWords(3)));
    std::string aff = kPlural;
    for (int i = 0; i < r.affComments; ++i) aff += comment;
    const std::string dic = WritePair(folder, "p", aff, PluralWords(r.stems));
    const std::string cut = folder / (std::string("p.") + r.cut);
    bool done = false;
    h.host.EveryPump([&](MemoryHost& m) {
      // done lets the file be cut once only; rows cut at a hundred wait until the count label
      // shows 100.
      if (done || (r.atHundred && m.Text(C::lblNumDictWords) != "100")) return;
      done = true;
      std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);
    });
    LoadThroughDialog(h, dic);

    EXPECT_TRUE(done);
    // A row with an error expects exactly that one message and the 6 words of the earlier list;
    // the others load all 2 × stems words.
    if (*r.error != '\0') {
      EXPECT_EQ(h.host.errors, std::vector<std::string>{"Cannot load the dictionary \"" + dic +
                                                        "\": " + r.error + "."});
      EXPECT_EQ(h.form.lngDictWords, 6);
      EXPECT_EQ(h.Show(C::lblNumDictWords), "6");
    } else {
      EXPECT_TRUE(h.host.errors.empty()) << h.host.errors.front();
      EXPECT_EQ(h.form.lngDictWords, 2 * r.stems);
    }
    EXPECT_FALSE(h.host.Busy());
  }
}

TEST(SpellingLoad, HostilePairsLoadTheRestAndStop) {
  // Lines far longer than any dictionary's, and conditions of huge sets of
  // characters: what the spelling library would take of the rest loads, and
  // Stop at the first pump (while the files are read) is honoured.
  std::string brackets = "[";
  // A bracket set of 20,000 consecutive characters, used by each of the 50 rules of class B.
  for (char32_t c = 0x4E00; c < 0x4E00 + 20000; ++c) brackets += Utf8(std::u32string(1, c));
  brackets += "]";
  std::string bracketRules = "SET UTF-8\nSFX B Y 50\n";
  for (int i = 0; i < 50; ++i)
    bracketRules += "SFX B 0 s" + std::to_string(i) + " " + brackets + "\n";
  struct Row {
    const char* name;
    std::string aff, dic;
    std::int32_t words;
    const char* footer;
  };
  // Repeating [ab] 2,621,440 times makes 10 MiB; there ab/AC gives ab and abs and b/C gives b. In
  // the last row eb fits no rule, b not being in the set, while the other two stems fit all 50, so
  // 1 + 51 + 51 = 103 words.
  const Row rows[] = {
      {"an affix line of 10 MB", std::string(kPlural) + "TRY " + std::string(10 << 20, 'a') + "\n",
       PluralWords(10), 20,
       "20 words from p.dic and p.aff, whose line 4 was skipped: it is longer than 65536 bytes"},
      {"a condition of 10 MB",
       std::string(kPlural) + "SFX C Y 1\nSFX C 0 x " + Repeat("[ab]", 5 << 20 >> 1) + "\n",
       "2\nab/AC\nb/C\n", 3,
       "3 words from p.dic and p.aff, whose line 4 and 1 more were skipped: SFX C promises 1 "
       "rules and 0 follow"},
      {"dictionary lines of 10 MB", kPlural,
       "3\n" + std::string(10 << 20, 'a') + "/A\nab/" + std::string(10 << 20, 'A') + "\ncd/A\n", 2,
       "2 words from p.dic and p.aff"},
      {"conditions of 20,000 characters each", bracketRules, "3\neb/B\nc\u4E01/B\nd\u4E02/B\n", 103,
       "103 words from p.dic and p.aff"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempFolder folder;
    const std::string dic = WritePair(folder, "p", r.aff, r.dic);
    {
      Harness h;
      LoadThroughDialog(h, dic);
      EXPECT_TRUE(h.host.errors.empty()) << h.host.errors.front();
      EXPECT_EQ(h.form.lngDictWords, r.words);
      EXPECT_EQ(h.Show(C::Label8), r.footer);
    }
    Harness h;
    // The same pair again, with Stop at the first pump, while the files are read: no error, and a
    // footer starting with Stopped.
    h.host.At(1, [](MemoryHost& m) { m.UserClick(C::btnStop); });
    LoadThroughDialog(h, dic);
    EXPECT_TRUE(h.host.errors.empty()) << h.host.errors.front();
    EXPECT_EQ(h.Show(C::Label8).rfind("Stopped: ", 0), 0u) << h.Show(C::Label8);
    EXPECT_FALSE(h.host.Busy());
  }
}

TEST(SpellingLoad, ManyFormsKeepTheWordsAndTheFirstFormsAndSaySo) {
  TempFolder folder;
  const std::string dic = WritePair(folder, "p", kManyFormsAff, kManyFormsDic);
  MemoryHost host;
  // The form is built with a limit of 250 forms and loads directly, without the dialog.
  frmMain form(host, 250);
  form.LoadDictionary(dic);
  EXPECT_TRUE(host.errors.empty()) << host.errors.front();
  // 25 words with their nine forms each, then the other 77 words alone.
  EXPECT_EQ(form.lngDictWords, 250 + 77);
  // The 77 are a26 to a100 with zplain and zword, and the footer says the first 250 forms were
  // kept.
  EXPECT_EQ(host.Text(C::Label8),
            "327 words from p.dic and p.aff, its stems and the first 250 forms");
}

TEST(SpellingLoad, DictionaryThatCannotBeReadKeepsTheListInUse) {
  TempFolder folder;
  Harness h;
  LoadThroughDialog(h, WritePair(folder, "p", kPlural, PluralWords(3)));
  folder.Write("gone.aff", kPlural);
  // gone.dic is never written though its affix file is, so reading fails with the system's message
  // and the 6 words loaded before stay.
  LoadThroughDialog(h, folder.Path("gone.dic"));
  ASSERT_EQ(h.host.errors.size(), 1u);
  EXPECT_NE(h.host.errors[0].find("No such file or directory"), std::string::npos);
  EXPECT_EQ(h.form.lngDictWords, 6);
}

}  // namespace
