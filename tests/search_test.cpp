/*
 * Drives the form's arrangement search through a Harness over an in-memory host, checking every
 * word it reports, in order, and the counters, labels, view and control states it leaves.
 * Callbacks scheduled with host.At for one pump call, or EveryPump for each, run inside the
 * search's own pump, so a test can click, type or close the window mid-search as a user would. In
 * these tests pump N follows the Nth word, as the stop at pump 25 leaving 25 words shows.
 * ClassicShuffle rebuilds the expected order on its own, and the found list strParts is read back
 * against it, counting from 1.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/Harness.h"
#include "tests/Utf8.h"

namespace {

using C = Control;
using Words = std::vector<std::string>;

// --- whole arrangement searches ---------------------------------------------

struct ArrangementCase {
  // name titles the instantiated test and PrintTo; input is searched with chkShort set to shorter;
  // words lists every word expected, in the order reported.
  const char* name;
  const char* input;
  bool shorter;
  Words words;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ArrangementCase& c, std::ostream* os) {
  *os << c.name;
}

class Arrangements : public testing::TestWithParam<ArrangementCase> {};

TEST_P(Arrangements, ReportsEveryArrangementInOrder) {
  const ArrangementCase& c = GetParam();
  Harness h;
  h.SetCheck(C::chkShort, c.shorter);
  h.Find(c.input);

  EXPECT_EQ(h.Found(), c.words);
  // In these cases every word tried is reported, so the attempt and found counters end equal.
  EXPECT_EQ(h.form.lngAttempts, h.form.lngFound);
  EXPECT_EQ(h.Show(C::txtOutput), ViewLines(c.words));
  EXPECT_EQ(h.Show(C::lblFound), std::to_string(c.words.size()));
  EXPECT_EQ(h.Show(C::lblComplete), "100%");
  EXPECT_EQ(h.Show(C::lblRemaining), "0:00:00");
  // The potential count equals the words reported even with repeated letters, because positions,
  // not distinct letters, are arranged: aa counts 2! = 2.
  EXPECT_EQ(h.Show(C::lblPotential), std::to_string(c.words.size()));
}

// With shorter words abc gives 3 + 6 + 6 = 15 words: each prefix is reported as it is built,
// before the words that continue it, so a precedes ab and abc.
INSTANTIATE_TEST_SUITE_P(
    Search, Arrangements,
    testing::Values(
        ArrangementCase{"abc", "abc", false, {"abc", "acb", "bac", "bca", "cab", "cba"}},
        ArrangementCase{"abc_shorter",
                        "abc",
                        true,
                        {"a", "ab", "abc", "ac", "acb", "b", "ba", "bac", "bc", "bca", "c", "ca",
                         "cab", "cb", "cba"}},
        ArrangementCase{"single_letter", "x", false, {"x"}},
        ArrangementCase{"single_letter_shorter", "x", true, {"x"}},
        ArrangementCase{"repeated_letter_repeats_words", "aa", false, {"aa", "aa"}},
        ArrangementCase{
            "any_character_is_a_letter", "A1 ", false, {"A1 ", "A 1", "1A ", "1 A", " A1", " 1A"}},
        ArrangementCase{"letter_of_two_bytes_is_one_letter",
                        "a\u00f1o",
                        false,
                        {"a\u00f1o", "ao\u00f1", "\u00f1ao", "\u00f1oa", "oa\u00f1", "o\u00f1a"}},
        ArrangementCase{"cyrillic_shorter",
                        "\u043c\u0438\u0440",
                        true,
                        {"\u043c", "\u043c\u0438", "\u043c\u0438\u0440", "\u043c\u0440",
                         "\u043c\u0440\u0438", "\u0438", "\u0438\u043c", "\u0438\u043c\u0440",
                         "\u0438\u0440", "\u0438\u0440\u043c", "\u0440", "\u0440\u043c",
                         "\u0440\u043c\u0438", "\u0440\u0438", "\u0440\u0438\u043c"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Search, TenLettersFirstAndLastWords) {
  struct Row {
    const char* name;
    bool shorter;
    std::int32_t count;
    const char* first;
  };
  for (const Row& r : {Row{"all letters", false, 3628800, "abcdefghij"},
                       Row{"shorter words", true, 9864100, "a"}}) {
    SCOPED_TRACE(r.name);
    Harness h;
    h.SetCheck(C::chkShort, r.shorter);
    // Unticking chkText keeps millions of words out of the view; the found list still fills, so
    // strParts can be read at both ends.
    h.SetCheck(C::chkText, false);
    h.Find("abcdefghij");
    ASSERT_EQ(h.form.lngFound, r.count);
    // Positions are taken in input order, so the first word is the input itself, or its first
    // letter alone with shorter words; the last is the full reversal either way.
    EXPECT_EQ(h.form.strParts(1), r.first);
    EXPECT_EQ(h.form.strParts(r.count), "jihgfedcba");
    EXPECT_EQ(h.Show(C::lblFound), std::to_string(r.count));
    EXPECT_EQ(h.Show(C::lblComplete), "100%");
  }
}

TEST(Search, PotentialCountForEveryLength) {
  // all[n] is n!, except that empty input shows 0 rather than 0! = 1; shorter[n] sums n!/(n-k)!
  // for k from 1 to n, so n = 3 gives 3 + 6 + 6 = 15.
  const std::int32_t all[] = {0, 1, 2, 6, 24, 120, 720, 5040, 40320, 362880, 3628800};
  const std::int32_t shorter[] = {0, 1, 4, 15, 64, 325, 1956, 13699, 109600, 986409, 9864100};
  const std::string letters = "abcdefghij";
  Harness h;
  for (std::size_t n = 0; n <= 10; ++n) {
    SCOPED_TRACE(n);
    // Typing alone recomputes the potential count; no search runs in this test.
    h.Type(letters.substr(0, n));
    EXPECT_EQ(h.Show(C::lblPotential), std::to_string(all[n]));
    h.Click(C::chkShort);  // ticking recomputes at once
    EXPECT_EQ(h.Show(C::lblPotential), std::to_string(shorter[n]));
    // Unticking again must bring back the plain factorial, not keep the shorter total.
    h.Click(C::chkShort);
    EXPECT_EQ(h.Show(C::lblPotential), std::to_string(all[n]));
  }
  // Characters, not bytes: ñandú is five letters in seven bytes.
  h.Type("\u00f1and\u00fa");
  // Five characters give 5! = 120; with shorter words 5 + 20 + 60 + 120 + 120 = 325.
  EXPECT_EQ(h.Show(C::lblPotential), "120");
  h.Click(C::chkShort);
  EXPECT_EQ(h.Show(C::lblPotential), "325");
  h.Click(C::chkShort);
  // Factorial itself returns 1 for zero, so the 0 shown for empty input is the form's choice, not
  // Factorial's.
  EXPECT_EQ(frmMain::Factorial(0), 1);
  EXPECT_EQ(frmMain::Factorial(10), 3628800);
}

// --- Start's visible steps ---------------------------------------------------

TEST(Search, EmptyInputClearsViewAndStatisticsOnly) {
  Harness h;
  // A finished search and a user edit give the view and counters something to clear before Find
  // runs on empty input.
  h.Find("abcd");
  h.host.UserEdit(C::txtOutput, "typed by the user");
  h.Type("");
  h.Click(C::btnFind);

  EXPECT_EQ(h.Show(C::txtOutput), "");
  EXPECT_EQ(h.Show(C::lblFound), "0");
  EXPECT_EQ(h.Show(C::lblComplete), "0%");
  EXPECT_EQ(h.Show(C::lblPotential), "0");
  EXPECT_EQ(h.form.lngFound, 0);
  // No search ran, so the cursor and timer are idle and the controls a search locks are enabled
  // again.
  EXPECT_FALSE(h.host.Busy());
  EXPECT_FALSE(h.host.Enabled(C::tmrStats));
  EXPECT_TRUE(h.host.Enabled(C::btnSaveOutput));
  EXPECT_TRUE(h.host.Enabled(C::chkShort));
  EXPECT_TRUE(h.form.blnRunning);  // set by step 1, and nothing clears it
}

TEST(Search, ControlsCursorAndTimerDuringAndAfter) {
  Harness h;
  struct Seen {
    bool busy, timer, find, stop, reset, text, load, save, spell, shorter;
  } seen{};
  // Pump 1 is the first served during the search, so this snapshot shows the controls while it
  // runs.
  h.host.At(1, [&](MemoryHost& m) {
    seen = {m.Busy(),
            m.Enabled(C::tmrStats),
            m.Enabled(C::btnFind),
            m.Enabled(C::btnStop),
            m.Enabled(C::btnReset),
            m.Enabled(C::chkText),
            m.Enabled(C::btnLoadDict),
            m.Enabled(C::btnSaveOutput),
            m.Enabled(C::chkSpell),
            m.Enabled(C::chkShort)};
  });
  // A clock of 3600.6 seconds must be stored as 3601, not truncated to 3600.
  h.host.now = 3600.6;
  h.Find("abc");

  EXPECT_TRUE(seen.busy);
  EXPECT_TRUE(seen.timer);
  // During a search Find, Stop, Reset and the output switch stay usable, while loading, saving and
  // both search options are locked.
  EXPECT_TRUE(seen.find && seen.stop && seen.reset && seen.text);
  EXPECT_FALSE(seen.load || seen.save || seen.spell || seen.shorter);
  EXPECT_EQ(h.form.lngStart, 3601);

  EXPECT_FALSE(h.host.Busy());
  EXPECT_FALSE(h.host.Enabled(C::tmrStats));
  for (C c : {C::btnFind, C::btnLoadDict, C::btnSaveOutput, C::chkSpell, C::chkShort}) {
    EXPECT_TRUE(h.host.Enabled(c));
  }
}

TEST(Search, StopKeepsWordsSoFarAndLastRefresh) {
  Harness h;
  // Stop at pump 25 leaves exactly 25 words: the first 24 begin with a (4! of them), so the 25th
  // is bacde.
  h.host.At(25, [](MemoryHost& m) { m.UserClick(C::btnStop); });
  h.Find("abcde");

  EXPECT_EQ(h.form.lngFound, 25);
  EXPECT_EQ(h.Found().back(), "bacde");  // the 25th arrangement
  EXPECT_EQ(h.Show(C::lblFound), "20");  // refreshed at multiples of ten only
  // The label keeps the last refresh: 20 × 100 / 120 = 16.67, truncated to 16.
  EXPECT_EQ(h.Show(C::lblComplete), "16%");
  EXPECT_FALSE(h.form.blnRunning);
  EXPECT_FALSE(h.host.Busy());
  EXPECT_TRUE(h.host.Enabled(C::btnSaveOutput));
  // The view lost its trailing line break like after any search.
  EXPECT_EQ(h.Show(C::txtOutput), ViewLines(h.Found()));
}

// The order as the classic string-copying recursion reports it, step by step:
// the found list of an arrangement search describes its words rather than
// storing them, so this checks that what it reads back is what was reported.
// A letter is a character, however many bytes it takes.
void ClassicShuffle(const std::u32string& word, const std::u32string& build, bool shorter,
                    Words& out) {
  // With shorter words each nonempty prefix is reported on arrival, before any word that extends
  // it; the empty start is never a word.
  if (shorter && !build.empty()) out.push_back(Utf8(build));
  // One letter left ends the branch with the full word; an empty word skips both this and the
  // loop, leaving only the prefix reported above, if any.
  if (word.size() == 1) {
    out.push_back(Utf8(build + word));
    return;
  }
  for (std::size_t i = 0; i < word.size(); ++i) {
    // Letter i leaves the pool and joins the prefix, so trying i in rising order yields
    // arrangements in order of input positions.
    ClassicShuffle(word.substr(0, i) + word.substr(i + 1), build + word[i], shorter, out);
  }
}
void ClassicShuffle(const std::string& word, const std::string& build, bool shorter, Words& out) {
  // Working on code points keeps a multibyte letter whole when it moves.
  ClassicShuffle(Chars(word), Chars(build), shorter, out);
}

TEST(Search, FoundListReadsBackWhatWasReported) {
  struct Row {
    const char* name;
    const char* input;
    bool shorter;
    std::uint64_t stopAtPump;  // 0: runs to the end
  };
  for (const Row& r :
       {Row{"eight letters", "abcdefgh", false, 0},
        Row{"eight letters, shorter words", "abcdefgh", true, 0},
        Row{"repeated letters", "aabbca", true, 0}, Row{"stopped mid-way", "abcdefg", true, 1234},
        Row{"letters of one to four bytes", "a\u00f1\u20ac\U0001F600b\u00f1", true, 0},
        Row{"cyrillic, eight letters", "\u0430\u0431\u0432\u0433\u0434\u0435\u0436\u0437", false,
            0},
        Row{"accented, stopped mid-way", "\u00e9t\u00e9abc", true, 321},
        Row{"stopped after the first word", "abcdefg", false, 1}}) {
    SCOPED_TRACE(r.name);
    Harness h;
    h.SetCheck(C::chkShort, r.shorter);
    if (r.stopAtPump != 0) h.host.At(r.stopAtPump, [](MemoryHost& m) { m.UserClick(C::btnStop); });
    h.Find(r.input);

    Words expected;
    ClassicShuffle(r.input, "", r.shorter, expected);
    // A stopped search must have ended early, and then only its first lngFound words are expected,
    // in the same order.
    if (r.stopAtPump != 0) {
      ASSERT_LT(h.form.lngFound, static_cast<std::int32_t>(expected.size()));
      expected.resize(static_cast<std::size_t>(h.form.lngFound));
    }
    // The list's own count and the form's counter must agree.
    EXPECT_EQ(h.form.strParts.Count(), h.form.lngFound);
    EXPECT_EQ(h.Found(), expected);
    // Read out of order too: going back starts again from the first word.
    const std::int32_t last = h.form.lngFound;
    EXPECT_EQ(h.form.strParts(last), expected.back());
    EXPECT_EQ(h.form.strParts(1), expected.front());
    // strParts counts from 1 and expected from 0: with last = 6, strParts(3) is compared with
    // expected[2].
    EXPECT_EQ(h.form.strParts((last + 1) / 2), expected[static_cast<std::size_t>(last - 1) / 2]);
  }
}

// Shuffle placing letters after a prefix already built, as the recursion does
// below its first call: the prefix is reported first with shorter words, and
// only then do the words that continue it come.
TEST(Search, ShuffleAfterAPrefixReportsAsTheRecursionDoes) {
  struct Row {
    const char* name;
    const char* word;
    const char* build;
    bool shorter;
  };
  for (const Row& r :
       {Row{"letters after a prefix", "bcd", "a", false},
        Row{"the same with shorter words", "bcd", "a", true},
        Row{"one letter after a prefix", "b", "xy", true},
        Row{"no letter left: nothing", "", "ab", false},
        Row{"no letter left, shorter words: the prefix", "", "ab", true},
        Row{"nothing at all", "", "", true}, Row{"past ASCII", "\u00e9t\u00e9", "\u043c", true}}) {
    SCOPED_TRACE(r.name);
    Harness h;
    // Shuffle is called directly, without Find, so the flags Find would set are set by hand.
    h.form.blnShort = r.shorter;
    h.form.blnRunning = true;
    h.form.Shuffle(r.word, r.build);
    Words expected;
    // ClassicShuffle gets the same word and prefix, so an empty word reports the prefix only when
    // shorter words are on.
    ClassicShuffle(r.word, r.build, r.shorter, expected);
    EXPECT_EQ(h.Found(), expected);
    EXPECT_EQ(h.form.lngAttempts, h.form.lngFound);
  }
}

TEST(Search, ShorterWordsSwitchedMidSearchKeepsTheWordsFoundSoFar) {
  // The box is disabled during a search; were it switched all the same, the
  // words already found stay as they were and the later ones follow the switch.
  Harness h;
  h.host.At(3, [](MemoryHost& m) {
    m.SetEnabled(C::chkShort, true);
    m.UserClick(C::chkShort);
  });
  h.Find("abcd");
  const Words found = h.Found();
  // After the third word, acbd, the switch takes effect inside the recursion: prefixes already
  // passed, such as a and ac, are never reported, while acd, ad and the prefixes after them are.
  const Words expected = {"abcd", "abdc", "acbd", "acd", "acdb",
                          "ad",   "adb",  "adbc", "adc", "adcb"};
  // Only the first ten words are pinned; the search runs on to its end with shorter words, so more
  // follow.
  ASSERT_GE(found.size(), expected.size());
  EXPECT_EQ(Words(found.begin(), found.begin() + 10), expected);
  EXPECT_EQ(h.Show(C::txtOutput), ViewLines(found));  // the view has every word reported
}

TEST(Search, ResetDuringSearchLeavesEverythingEmpty) {
  Harness h;
  // Reset at pump 30 empties the found list and view and zeroes the labels, while the potential
  // count stays at 5! = 120.
  h.host.At(30, [](MemoryHost& m) { m.UserClick(C::btnReset); });
  h.Find("abcde");

  EXPECT_EQ(h.form.lngFound, 0);
  EXPECT_TRUE(h.form.strParts.Empty());
  EXPECT_EQ(h.Show(C::txtOutput), "");
  EXPECT_EQ(h.Show(C::lblFound), "0");
  EXPECT_EQ(h.Show(C::lblComplete), "0%");
  EXPECT_EQ(h.Show(C::lblPotential), "120");  // survives a reset
  EXPECT_FALSE(h.host.Busy());
}

TEST(Search, FindDuringSearchIsIgnored) {
  Harness h;
  int finds = 0;
  // Two clicks on Find from inside the search's pump; finds reaching 2 shows the handler came back
  // from both.
  h.host.At(2, [&](MemoryHost& m) {
    m.UserClick(C::btnFind);
    m.UserClick(C::btnFind);
    finds = 2;
  });
  h.Find("abc");
  EXPECT_EQ(finds, 2);
  // The six words appear exactly once, so neither click started a second search or restarted the
  // first.
  EXPECT_EQ(h.Found(), (Words{"abc", "acb", "bac", "bca", "cab", "cba"}));
  EXPECT_EQ(h.Show(C::lblComplete), "100%");
}

TEST(Search, OutputSwitchAppliesFromTheNextWord) {
  struct Row {
    const char* name;
    bool tickedAtFind;
    std::uint64_t togglePump;  // 0: never
    const char* view;
  };
  // Pump N follows the Nth word, so a switch applies from word N + 1: unticked after acb keeps abc
  // and acb, ticked after bca adds only cab and cba.
  const Row rows[] = {
      {"cleared before Find", false, 0, ""},
      {"cleared after the second word", true, 2, "abc\r\nacb"},
      {"ticked after the fourth word", false, 4, "cab\r\ncba"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Harness h;
    h.SetCheck(C::chkText, r.tickedAtFind);
    if (r.togglePump != 0) h.host.At(r.togglePump, [](MemoryHost& m) { m.UserClick(C::chkText); });
    h.Find("abc");
    EXPECT_EQ(h.Show(C::txtOutput), r.view);
    EXPECT_EQ(h.form.lngFound, 6);  // the found list fills either way
  }
}

TEST(Search, ViewEndIsCutWhateverItHolds) {
  Harness h;
  h.SetCheck(C::chkText, false);
  // With the view switched off, the user's text is all it holds, and ending the search still cuts
  // its last two characters, turning hello into hel.
  h.host.At(3, [](MemoryHost& m) { m.UserEdit(C::txtOutput, "hello"); });
  h.Find("abc");
  EXPECT_EQ(h.Show(C::txtOutput), "hel");

  // The pump counter carries over between searches, so PumpCalls() + 1 is the next search's first
  // pump.
  h.host.At(h.host.PumpCalls() + 1, [](MemoryHost& m) { m.UserEdit(C::txtOutput, "hi"); });
  h.Find("abc");
  EXPECT_EQ(h.Show(C::txtOutput), "hi");  // two characters or fewer stay

  // Characters, not bytes: never half of one.
  h.host.At(h.host.PumpCalls() + 1,
            [](MemoryHost& m) { m.UserEdit(C::txtOutput, "a\u00f1\u20ac\U0001F600"); });
  h.Find("abc");
  // Four characters of one to four bytes each: the cut removes the last two characters, leaving
  // añ.
  EXPECT_EQ(h.Show(C::txtOutput), "a\u00f1");
}

TEST(Search, PercentTruncates) {
  Harness h;
  h.SetCheck(C::chkShort, true);
  std::string at13;
  // The label is read at each pump but kept only once thirteen words are tried, between the
  // refreshes at 10 and 20.
  h.host.EveryPump([&](MemoryHost& m) {
    if (h.form.lngAttempts == 13) at13 = m.Text(C::lblComplete);
  });
  h.Find("abc");
  EXPECT_EQ(at13, "66%");  // 10 × 100 / 15, refreshed when the count reached 10
}

TEST(Search, InputEditedMidSearchKeepsTheStartingTotal) {
  for (const char* edit : {"", "ab"}) {
    SCOPED_TRACE(std::string("edited to '") + edit + "'");
    Harness h;
    std::string percentAt60;
    // The input is edited at the first pump; the search goes on with the letters it started with.
    h.host.At(1, [edit](MemoryHost& m) { m.UserEdit(C::txtInput, edit); });
    h.host.EveryPump([&](MemoryHost& m) {
      if (h.form.lngAttempts == 61) percentAt60 = m.Text(C::lblComplete);
    });
    h.Find("abcde");
    // The potential label follows the edit at once: 0 for empty input, 2! = 2 for ab.
    EXPECT_EQ(h.Show(C::lblPotential), std::to_string(std::string(edit).empty() ? 0 : 2));
    EXPECT_EQ(percentAt60, "50%");  // 60 of the 120 it started with
    EXPECT_EQ(h.form.lngFound, 120);
    EXPECT_EQ(h.Show(C::lblComplete), "100%");
  }
}

TEST(Search, ViewHoldsAtMostTenThousandCharacters) {
  Harness h;
  h.Find("abcdefg");  // 5040 words of 9 characters with their line breaks
  ASSERT_EQ(h.form.lngFound, 5040);
  // What the view ends with is the first kOutputLimit - 2 characters of all the words, each
  // followed by a line break.
  const std::string all = ViewLines(h.Found()) + "\r\n";
  EXPECT_EQ(h.Show(C::txtOutput), all.substr(0, kOutputLimit - 2));

  // A user edit past the limit is cut to it as well.
  h.host.UserEdit(C::txtOutput, std::string(kOutputLimit + 5, 'z'));
  EXPECT_EQ(h.Show(C::txtOutput).size(), kOutputLimit);
}

TEST(Search, FoundListGrowsPastThePotentialCount) {
  Harness h;
  h.Find("ab");
  ASSERT_EQ(h.form.lngFound, 2);
  // FoundWord appends past the potential count lngPoss without refusing, and both ends stay
  // readable.
  for (int i = 0; i < 100000; ++i) h.form.FoundWord("ba");  // far more than lngPoss = 2
  EXPECT_EQ(h.form.lngFound, 100002);
  EXPECT_EQ(h.form.strParts(1), "ab");
  EXPECT_EQ(h.form.strParts(100002), "ba");
}

TEST(Search, WordRecordedDuringAnArrangementSearchKeepsTheWordsAfterIt) {
  // A word recorded through FoundWord while an arrangement search runs (from
  // a handler served by its pump) is stored in its place, and the search's
  // later words are stored after it, not merely counted.
  struct Row {
    const char* name;
    const char* input;
    bool shorter;
    std::uint64_t pump;  // the pump call that records the extra word
  };
  for (const Row& r : {Row{"three letters", "abc", false, 2},
                       Row{"seven letters, shorter words", "abcdefg", true, 100}}) {
    SCOPED_TRACE(r.name);
    Harness h;
    h.SetCheck(C::chkShort, r.shorter);
    std::int32_t before = 0;
    // before holds how many words the search had reported when zz went in, so zz belongs at that
    // index, counted from 0, of the expected list.
    h.host.At(r.pump, [&](MemoryHost&) {
      before = h.form.lngFound;
      h.form.FoundWord("zz");
    });
    h.Find(r.input);

    Words expected;
    ClassicShuffle(r.input, "", r.shorter, expected);
    // At least one search word must precede zz for the words around it to be checked.
    ASSERT_GT(before, 0);
    expected.insert(expected.begin() + before, "zz");
    EXPECT_EQ(h.form.strParts.Count(), h.form.lngFound);
    EXPECT_EQ(h.Found(), expected);
  }
}

TEST(Search, CloseDuringSearchEndsTheProgram) {
  Harness h;
  // Closing the window at pump 100 throws ProgramEnded out of Find; afterwards the host is marked
  // ended, strParts is empty and every lngIndex entry is zero.
  h.host.At(100, [](MemoryHost& m) { m.UserClose(); });
  EXPECT_THROW(h.Find("abcdefgh"), ProgramEnded);
  EXPECT_TRUE(h.host.ended);
  EXPECT_TRUE(h.form.strParts.Empty());
  EXPECT_EQ(h.form.lngIndex, (std::array<std::int32_t, 27>{}));
}

}  // namespace
