#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "tests/WordFiles.h"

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
  const Words dictionary(50, "ab");
  struct Row {
    const char* name;
    C button;
    std::int32_t found, attempts;
    const char* percent;
    std::vector<std::int32_t> pumpedAt;  // seen after the click
  };
  // Stopped at the pump of position 20: position 21 is still tested and reported.
  // A Reset there sets the position back to 0, so position 1 is tested, and its
  // report goes nowhere: the found list was released.
  for (const Row& r : {Row{"stop", C::btnStop, 22, 21, "40%", {0, 10, 20}},
                       Row{"reset", C::btnReset, 0, 1, "0%", {0, 10, 0}}}) {
    SCOPED_TRACE(r.name);
    SpellSearch s(dictionary);
    const std::uint64_t third = s.h.host.PumpCalls() + 3;
    s.h.host.At(third, [&r](MemoryHost& m) { m.UserClick(r.button); });
    s.Find("ab", false);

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

// --- the same words, order and progress as the plain procedure ----------------------

struct Trace {
  Words found;
  std::vector<std::int32_t> pumpedAt;
  bool operator==(const Trace&) const = default;
};

// The procedure word for word: every word of a visited range tested in full,
// used letters marked with CR.
Trace Plain(const Words& dict, const std::array<std::int32_t, 27>& index, const std::string& word,
            bool shorter) {
  Trace t;
  for (int i = 0; i < 26; ++i) {
    if (word.find(char('a' + i)) == std::string::npos) continue;
    for (std::int32_t at = index[i]; at <= index[i + 1] - 1; ++at) {
      const std::string& d = dict[static_cast<std::size_t>(at)];
      bool ok = true;
      if (!shorter && d.size() == word.size()) {
        for (char c : word) ok = ok && d.find(c) != std::string::npos;
        if (ok) t.found.push_back(d);
      } else if (shorter && d.size() <= word.size()) {
        std::string copy = word;
        for (char c : d) {
          const std::size_t p = copy.find(c);
          if (p == std::string::npos) {
            ok = false;
            break;
          }
          copy[p] = '\r';
        }
        if (ok) t.found.push_back(d);
      }
      if (at % 10 == 0) t.pumpedAt.push_back(at);
    }
  }
  return t;
}

TEST(Checker, SameResultsAsTestingEveryWordInFull) {
  // Few letters, so that many words match; capitals and 8-bit letters inside
  // words, repeated letters, words of every length up to the input's and beyond.
  std::mt19937 random(4);
  const std::string letters = "abcdeAB\xe9";
  auto randomWord = [&](std::size_t first, std::size_t length) {
    std::string w(1, letters[first]);
    for (std::size_t i = 1; i < length; ++i) w += letters[random() % letters.size()];
    return w;
  };
  Words dictionary;
  for (std::size_t first = 0; first < 5; ++first) {
    for (int i = 0; i < 150; ++i) dictionary.push_back(randomWord(first, 1 + random() % 7));
  }
  std::array<std::int32_t, 27> index{};
  for (int c = 0; c <= 26; ++c) index[c] = std::min(c, 5) * 150;

  SpellSearch loaded(dictionary);
  ASSERT_EQ(loaded.h.form.lngIndex, index);
  // The same list put straight into strDict: no keys made by a load.
  SpellSearch filled({});
  for (const std::string& w : dictionary) filled.h.form.strDict.Add(w);
  filled.h.form.lngIndex = index;
  filled.h.form.lngDictWords = static_cast<std::int32_t>(dictionary.size());

  for (int n = 0; n < 60; ++n) {
    const bool shorter = n % 2 == 1;
    const std::string input = randomWord(random() % letters.size(), 1 + random() % 6);
    SCOPED_TRACE(input + (shorter ? " shorter" : " same length"));
    const Trace plain = Plain(dictionary, index, input, shorter);
    for (SpellSearch* s : {&loaded, &filled}) {
      Trace t;
      t.found = s->Find(input, shorter);
      t.pumpedAt = s->pumpedAt;
      EXPECT_EQ(t, plain);
    }
  }
}

}  // namespace
