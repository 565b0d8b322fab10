#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/TestFiles.h"
#include "tests/WordFiles.h"
#include "tests/plain/PlainMatching.h"

namespace {

using C = Control;
using Words = std::vector<std::string>;

// A search with "Spell Check" ticked over `dictionary` (loaded from a file),
// recording lngAttempts and the percentage at every pump.
struct SpellSearch {
  TempFolder folder;
  Harness h;
  std::vector<std::int32_t> pumpedAt;
  std::vector<std::string> percentAt;

  explicit SpellSearch(const Words& dictionary) {
    if (!dictionary.empty()) LoadThroughDialog(h, folder.Write("dict.txt", CrLfLines(dictionary)));
    EXPECT_TRUE(h.host.errors.empty());
    h.SetCheck(C::chkSpell, true);
    h.host.EveryPump([this](MemoryHost& m) {
      if (!h.form.Searching()) return;
      pumpedAt.push_back(h.form.lngAttempts);
      percentAt.push_back(m.Text(C::lblComplete));
    });
  }
  Words Find(const std::string& input, bool shorter) {
    h.SetCheck(C::chkShort, shorter);
    pumpedAt.clear();
    percentAt.clear();
    h.Find(input);
    return h.Found();
  }
};

TEST(Checker, ListenGivesItsAnagramsInLetterOrder) {
  SpellSearch s({"enlist", "enlists", "inlet", "inlets", "lentil", "listen", "silent", "silents",
                 "tinsel", "tinsels"});
  EXPECT_EQ(s.Find("listen", false), (Words{"enlist", "inlets", "listen", "silent", "tinsel"}));
  EXPECT_EQ(s.h.Show(C::lblComplete), "100%");
  EXPECT_EQ(s.h.Show(C::lblFound), "5");
  EXPECT_EQ(s.h.Show(C::txtOutput), "enlist\r\ninlets\r\nlisten\r\nsilent\r\ntinsel");
}

TEST(Checker, RepeatedLetterInBothModes) {
  const Words dictionary = {"a", "aa", "ab",  "aba", "abb", "abs",
                            "b", "ba", "baa", "bad", "bb",  "cab"};
  struct Row {
    const char* name;
    bool shorter;
    Words found;
  };
  const Row rows[] = {
      // Same length, letters not used up; cab would pass, but c is not in the input.
      {"same length", false, {"aba", "abb", "abs", "baa", "bad"}},
      // Each letter at most as often as the input has it.
      {"shorter words", true, {"a", "aa", "ab", "aba", "b", "ba", "baa"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SpellSearch s(dictionary);
    EXPECT_EQ(s.Find("aab", r.shorter), r.found);
    // The c range was never entered: the search ended at the end of the b range.
    EXPECT_EQ(s.h.form.lngAttempts, 11);
  }
}

TEST(Checker, CapitalLetterDoesNotVisitTheLowerCaseRange) {
  Words dictionary;
  for (int i = 0; i < 20; ++i) dictionary.push_back("aAbc" + std::to_string(i));
  for (const char* w : {"bAc", "bat", "bcA", "cAb", "cab"}) dictionary.push_back(w);
  SpellSearch s(dictionary);

  EXPECT_EQ(s.Find("Abc", false), (Words{"bAc", "bcA", "cAb"}));
  // Positions 0 and 10 lie in the a range: no refresh there.
  EXPECT_EQ(s.pumpedAt, (std::vector<std::int32_t>{20}));
  EXPECT_EQ(s.h.form.lngAttempts, 25);
}

TEST(Checker, NoWordsEndsAtOnceComplete) {
  for (bool emptyFile : {false, true}) {
    SCOPED_TRACE(emptyFile ? "empty file loaded over a list" : "nothing loaded");
    SpellSearch s({});
    if (emptyFile) {
      LoadThroughDialog(s.h, s.folder.Write("full.txt", "listen\r\nsilent\r\n"));
      LoadThroughDialog(s.h, s.folder.Write("empty.txt", ""));
      ASSERT_EQ(s.h.form.lngDictWords, 0);
    }
    const std::uint64_t pumps = s.h.host.PumpCalls();
    EXPECT_EQ(s.Find("listen", false), (Words{}));
    EXPECT_EQ(s.h.host.PumpCalls(), pumps);
    EXPECT_EQ(s.h.Show(C::lblComplete), "100%");
    EXPECT_EQ(s.h.Show(C::lblFound), "0");
    EXPECT_EQ(s.h.Show(C::txtOutput), "");
  }
}

TEST(Checker, ProgressIsThePositionInTheDictionary) {
  Words dictionary;
  for (int i = 0; i < 200; ++i) dictionary.push_back("a" + std::to_string(1000 + i));
  SpellSearch s(dictionary);
  s.Find("a1", true);  // finds nothing: the percentage does not depend on it

  std::vector<std::int32_t> everyTenth;
  for (std::int32_t p = 0; p < 200; p += 10) everyTenth.push_back(p);
  EXPECT_EQ(s.pumpedAt, everyTenth);
  ASSERT_EQ(s.percentAt.size(), 20u);
  EXPECT_EQ(s.percentAt[10], "50%");  // position 100
  EXPECT_EQ(s.percentAt[19], "95%");
  EXPECT_EQ(s.h.Show(C::lblComplete), "100%");
}

TEST(Checker, StopIsSeenAfterTheNextPosition) {
  struct Row {
    const char* name;
    const char* input;
    bool shorter;
    std::size_t words;
    C button;
    std::int32_t found, attempts;
    const char* percent;
    std::vector<std::int32_t> pumpedAt;  // seen after the click
  };
  // Stopped at the pump of position 20: position 21 is still tested and reported.
  // A Reset there sets the position back to 0, so position 1 is tested, and its
  // report goes nowhere: the found list was released. A search with a blank,
  // whose keys are judged ahead of its words, stops at the same places.
  const Row rows[] = {
      {"stop", "ab", false, 50, C::btnStop, 22, 21, "40%", {0, 10, 20}},
      {"reset", "ab", false, 50, C::btnReset, 0, 1, "0%", {0, 10, 0}},
      {"stop, with a blank", "a?", false, 200, C::btnStop, 22, 21, "10%", {0, 10, 20}},
      {"stop, with a blank and shorter words",
       "a?",
       true,
       200,
       C::btnStop,
       22,
       21,
       "10%",
       {0, 10, 20}},
      {"reset, with a blank", "?b", true, 200, C::btnReset, 0, 1, "0%", {0, 10, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SpellSearch s(Words(r.words, "ab"));
    const std::uint64_t third = s.h.host.PumpCalls() + 3;
    s.h.host.At(third, [&r](MemoryHost& m) { m.UserClick(r.button); });
    s.Find(r.input, r.shorter);

    EXPECT_EQ(s.h.form.lngFound, r.found);
    EXPECT_EQ(s.h.form.lngAttempts, r.attempts);
    EXPECT_EQ(s.h.Show(C::lblComplete), r.percent);  // never "100%"
    EXPECT_EQ(s.pumpedAt, r.pumpedAt);
    EXPECT_FALSE(s.h.host.Busy());
  }
}

TEST(Checker, MoreWordsThanThePotentialCount) {
  SpellSearch s({"aa", "ab", "ac", "ad", "ba"});
  EXPECT_EQ(s.Find("aa", false), (Words{"aa", "ab", "ac", "ad"}));
  EXPECT_EQ(s.h.Show(C::lblPotential), "2");
  EXPECT_EQ(s.h.Show(C::lblFound), "4");
}

// --- letters of every alphabet ------------------------------------------------------

// Letters are characters, matched exactly (case and accents count), and
// "same length" and "used at most as often" count characters. Each row where
// a rule on bytes would answer otherwise says so.
TEST(Checker, LettersAreCharactersOfAnyAlphabet) {
  struct Row {
    const char* name;
    Words dictionary;
    const char* input;
    bool shorter;
    Words found;  // in order: a to z, then the letters past z by code point
  };
  const Row rows[] = {
      {"spanish: the letter past z is visited after a to z",
       {"ano", "a\u00f1o", "o\u00f1a", "\u00f1oa", "anos"},
       "a\u00f1o",
       false,
       {"a\u00f1o", "o\u00f1a", "\u00f1oa"}},
      // Five bytes each, but three characters against four.
      {"same length counts characters, not bytes",
       {"\u00f1aaa", "\u00f1a\u00f1"},
       "\u00f1\u00f1a",
       false,
       {"\u00f1a\u00f1"}},
      {"shorter words use each character as often as the input has it",
       {"a", "a\u00f1", "o", "\u00f1", "\u00f1\u00f1", "\u00f1o", "on"},
       "a\u00f1o",
       true,
       {"a", "a\u00f1", "o", "\u00f1", "\u00f1o"}},
      // The bytes of ñé (C3 B1 C3 A9) are all among those of ñ©ü (C3 B1 C2 A9 C3 BC).
      {"shorter words spell with whole characters",
       {"\u00f1", "\u00f1\u00e9", "\u00f1\u00fc"},
       "\u00f1\u00a9\u00fc",
       true,
       {"\u00f1", "\u00f1\u00fc"}},
      // ñ (U+00F1) shares its key bit with h: the key alone must not spell ah.
      {"shorter words: a letter past z is no letter of a to z",
       {"ah", "a\u00f1o"},
       "a\u00f1o",
       true,
       {"a\u00f1o"}},
      {"german",
       {"r\u00fcbe", "uber", "\u00fcber", "\u00fcbel"},
       "\u00fcber",
       false,
       {"r\u00fcbe", "\u00fcber"}},
      {"french: no accent folding, noter does not find t\u00e9nor",
       {"noter", "tenor", "t\u00e9nor", "tr\u00f4ne"},
       "noter",
       false,
       {"noter", "tenor"}},
      {"russian",
       {"\u043c\u0438\u0440", "\u043c\u0438\u0440\u044b", "\u0440\u0438\u043c"},
       "\u043c\u0438\u0440",
       false,
       {"\u043c\u0438\u0440", "\u0440\u0438\u043c"}},
      {"greek, shorter words",
       {"\u03b1", "\u03b1\u03b1", "\u03b1\u03b2", "\u03b2\u03b1", "\u03b3\u03b1\u03b2", "\u03b4"},
       "\u03b1\u03b2\u03b3",
       true,
       {"\u03b1", "\u03b1\u03b2", "\u03b2\u03b1", "\u03b3\u03b1\u03b2"}},
      {"case counts past ASCII too",
       {"\u00e9t\u00e9", "\u00c9t\u00e9"},
       "\u00c9t\u00e9",
       false,
       {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SpellSearch s(r.dictionary);
    EXPECT_EQ(s.Find(r.input, r.shorter), r.found);
  }
}

// --- blanks ---------------------------------------------------------------------------

// A `?` is a blank tile: it stands for any one character. Same length: it
// counts toward the length and asks for no letter. Shorter words: it covers
// one character of the word that the input's other letters do not. A word of
// any first letter may match, so every letter's words are visited, a to z
// and then those past z.
TEST(Checker, BlanksStandForAnyLetter) {
  const Words dictionary = {"a",     "an",     "ant",  "grant", "rant", "tarn", "tart", "tat",
                            "train", "trains", "tran", "trawl", "trén", "zero", "été",  "мир"};
  struct Row {
    const char* name;
    const char* input;
    bool shorter;
    Words found;
  };
  const Row rows[] = {
      {"no blank, same length: as without blanks", "tran", false, {"rant", "tarn", "tran"}},
      {"no blank, shorter words: as without blanks",
       "tran",
       true,
       {"a", "an", "ant", "rant", "tarn", "tran"}},
      {"one blank, same length: the five-letter words with t, r, a and n",
       "tra?n",
       false,
       {"grant", "train"}},
      {"one blank, shorter words: one letter the others leave over, so not trains",
       "tra?n",
       true,
       {"a", "an", "ant", "grant", "rant", "tarn", "tart", "tat", "train", "tran", "tr\u00e9n"}},
      {"two blanks, same length", "t??", false, {"ant", "tat", "\u00e9t\u00e9"}},
      {"two blanks, shorter words",
       "ta??",
       true,
       {"a", "an", "ant", "rant", "tarn", "tart", "tat", "tran", "\u00e9t\u00e9"}},
      {"blanks only, same length: every word of that length",
       "????",
       false,
       {"rant", "tarn", "tart", "tran", "tr\u00e9n", "zero"}},
      {"blanks only, shorter words: every word up to that length, none longer",
       "???",
       true,
       {"a", "an", "ant", "tat", "\u00e9t\u00e9", "\u043c\u0438\u0440"}},
      {"a blank stands for a letter the input also has", "ta?", true, {"a", "an", "ant", "tat"}},
      {"a blank stands for a letter of another script",
       "?\u0438\u0440",
       true,
       {"a", "\u043c\u0438\u0440"}},
      {"a blank stands for an accented letter",
       "tr?n",
       false,
       {"rant", "tarn", "tran", "tr\u00e9n"}},
      {"case still counts for the letters typed", "T?", true, {"a"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SpellSearch s(dictionary);
    EXPECT_EQ(s.Find(r.input, r.shorter), r.found);
    EXPECT_EQ(s.h.Show(C::lblFound), std::to_string(r.found.size()));
    // With a blank every word was visited: the position is the end of the list.
    const bool blank = std::string_view(r.input).find('?') != std::string_view::npos;
    EXPECT_EQ(s.h.form.lngAttempts == static_cast<std::int32_t>(dictionary.size()), blank);
  }
}

// --- the same words, order and progress as the plain procedure ----------------------

struct Trace {
  Words found;
  std::vector<std::int32_t> pumpedAt;
  bool operator==(const Trace&) const = default;
};

// The words of one first letter: dict[first] to dict[end - 1].
struct Range {
  char32_t letter;
  std::int32_t first, end;
};

// The procedure word for word: the ranges of the letters the input holds in
// code point order, every word of them tested in full by the plain search
// (tests/plain/PlainMatching.h), and the place at every tenth word, where a
// search serves events.
Trace Plain(const Words& dict, const std::vector<Range>& ranges, const std::string& input,
            bool shorter) {
  Trace t;
  const plain::Chars word = *plain::FromUtf8(input);
  const bool blank = word.find(plain::kBlank) != plain::Chars::npos;
  for (const Range& r : ranges) {
    if (!blank && word.find(r.letter) == plain::Chars::npos) continue;
    for (std::int32_t at = r.first; at <= r.end - 1; ++at) {
      const std::string& bytes = dict[static_cast<std::size_t>(at)];
      if (plain::Fits(*plain::FromUtf8(bytes), word, shorter)) t.found.push_back(bytes);
      if (at % 10 == 0) t.pumpedAt.push_back(at);
    }
  }
  return t;
}

TEST(Checker, SameResultsAsTestingEveryWordInFull) {
  // Few letters, so that many words match; capitals, accented letters and
  // letters of other alphabets inside words and at their start, repeated
  // letters, words of every length up to the input's and beyond; blanks in
  // inputs (and the same character inside words).
  std::mt19937 random(4);
  const Words letters = {"a", "b", "c", "d", "e", "A", "B", "\u00e9", "\u00f1", "\u044f", "?"};
  // The letters that begin words: a to e, then é, ñ and я, in code point order.
  const std::size_t firsts[] = {0, 1, 2, 3, 4, 7, 8, 9};
  auto randomWord = [&](std::size_t first, std::size_t length) {
    std::string w = letters[first];
    for (std::size_t i = 1; i < length; ++i) w += letters[random() % letters.size()];
    return w;
  };
  Words dictionary;
  for (std::size_t first : firsts) {
    for (int i = 0; i < 120; ++i) dictionary.push_back(randomWord(first, 1 + random() % 7));
  }
  std::array<std::int32_t, 27> index{};
  for (int c = 0; c <= 26; ++c) index[c] = std::min(c, 5) * 120;
  const std::vector<LetterRange> wide = {
      {U'\u00e9', 600, 720}, {U'\u00f1', 720, 840}, {U'\u044f', 840, 960}};
  std::vector<Range> ranges;
  for (int c = 0; c < 26; ++c) ranges.push_back({char32_t('a' + c), index[c], index[c + 1]});
  for (const LetterRange& r : wide) ranges.push_back({r.letter, r.first, r.end});

  SpellSearch loaded(dictionary);
  ASSERT_EQ(loaded.h.form.lngIndex, index);
  ASSERT_EQ(loaded.h.form.wideIndex.size(), wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    EXPECT_EQ(loaded.h.form.wideIndex[i].letter, wide[i].letter);
    EXPECT_EQ(loaded.h.form.wideIndex[i].first, wide[i].first);
    EXPECT_EQ(loaded.h.form.wideIndex[i].end, wide[i].end);
  }
  // The same list put straight into strDict: no keys made by a load.
  SpellSearch filled({});
  for (const std::string& w : dictionary) filled.h.form.strDict.Add(w);
  filled.h.form.lngIndex = index;
  filled.h.form.wideIndex = wide;
  filled.h.form.lngDictWords = static_cast<std::int32_t>(dictionary.size());

  for (int n = 0; n < 120; ++n) {
    const bool shorter = n % 2 == 1;
    const std::string input = randomWord(random() % letters.size(), 1 + random() % 6);
    SCOPED_TRACE(input + (shorter ? " shorter" : " same length"));
    const Trace plain = Plain(dictionary, ranges, input, shorter);
    for (SpellSearch* s : {&loaded, &filled}) {
      Trace t;
      t.found = s->Find(input, shorter);
      t.pumpedAt = s->pumpedAt;
      EXPECT_EQ(t, plain);
    }
  }
}

// Racks of one to ten letters with none, one or two blanks, with and without
// shorter words, on a real list (Debian's wamerican: some 100,000 words, a
// few dozen past z, such as éclair), each search held to the plain search
// (tests/plain/PlainMatching.h), which reads the list itself.
TEST(Checker, RacksWithBlanksOnARealListFindWhatThePlainSearchFinds) {
  const std::string file = "/usr/share/dict/american-english";
  if (!std::ifstream(file)) GTEST_SKIP() << file << " is not installed";
  const plain::Words words = plain::Read(ReadFile(file)).words;
  ASSERT_GT(words.size(), 50000u);
  SpellSearch s({});
  LoadThroughDialog(s.h, file);
  ASSERT_EQ(s.h.form.lngDictWords, static_cast<std::int32_t>(words.size()));

  std::mt19937 random(33);
  for (int n = 0; n < 300; ++n) {
    // The letters of a listed word, so that racks find words, and random ones.
    const std::size_t length = 1 + random() % 10;
    plain::Chars rack = words[random() % words.size()].chars.substr(0, length);
    while (rack.size() < length) rack += static_cast<char32_t>('a' + random() % 26);
    std::shuffle(rack.begin(), rack.end(), random);
    const std::size_t blanks = std::min<std::size_t>(n % 3, length);
    for (std::size_t i = 0; i < blanks; ++i) rack[i] = plain::kBlank;
    std::shuffle(rack.begin(), rack.end(), random);
    const bool shorter = n / 3 % 2 == 1;
    const std::string input = plain::ToUtf8(rack);
    SCOPED_TRACE(input + (shorter ? " shorter" : " same length"));

    const Words expected = plain::Expected(words, rack, shorter);
    EXPECT_EQ(s.Find(input, shorter), expected);
    EXPECT_EQ(s.h.Show(C::lblFound), std::to_string(expected.size()));
  }
}

}  // namespace
