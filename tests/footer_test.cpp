// The footer's lines: what each says (search/Footer.h), and which one frmMain
// shows after each step, through the in-memory host with a scripted clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/Footer.h"
#include "tests/Harness.h"
#include "tests/TempFolder.h"
#include "tests/WordFiles.h"

namespace {

using C = Control;

// Each row pairs what a footer function returns with the exact text expected. The rows are built
// when the table is made, so a call that throws fails the whole test before any row is checked.
TEST(Footer, Lines) {
  struct Row {
    const char* name;
    std::string line;
    const char* expected;
  };
  // An empty path and a list of 0 words both give the needs-a-list line. With a blank typed but no
  // list, the needs-a-list line is the one shown. In the midnight row the time is 1.5 - 86400, and
  // the expected 1.50 s means a negative time is counted as running past midnight, with a day
  // added back.
  const Row rows[] = {
      {"idle: every arrangement", footer::Idle(false, "", 0), "Every arrangement of a word"},
      {"idle: every arrangement, whatever is loaded", footer::Idle(false, "/w/en.txt", 5),
       "Every arrangement of a word"},
      {"idle: Spell Check without a list says how to load one", footer::Idle(true, "", 0),
       "Spell Check needs a word list: Alt+L"},
      {"idle: Spell Check with an empty list", footer::Idle(true, "/w/empty.txt", 0),
       "Spell Check needs a word list: Alt+L"},
      {"idle: Spell Check names the list", footer::Idle(true, "/w/en.txt", 5),
       "Only words in en.txt"},
      {"idle: a blank in the input, with a list", footer::IdleWithBlank("/w/en.txt", 5),
       "Only words in en.txt; ? stands for any letter"},
      {"idle: a blank in the input, without a list, which comes first",
       footer::IdleWithBlank("", 0), "Spell Check needs a word list: Alt+L"},
      {"no word", footer::NoWord(), "Type a word first"},
      {"found, to the hundredth", footer::Found(6, 0.123), "6 words found in 0.12 s"},
      {"found, rounded up", footer::Found(6, 0.125001), "6 words found in 0.13 s"},
      {"found: one word", footer::Found(1, 0), "1 word found in 0.00 s"},
      {"found: none", footer::Found(0, 2), "0 words found in 2.00 s"},
      {"found: across midnight", footer::Found(9864100, 1.5 - 86400),
       "9864100 words found in 1.50 s"},
      {"stopped", footer::Stopped(1234, 0.5), "Stopped: 1234 words in 0.50 s"},
      {"loaded", footer::Loaded("/usr/share/tarnwick/english.txt", 97000, false),
       "97000 words from english.txt"},
      {"loaded: a name without a folder", footer::Loaded("words", 1, false), "1 word from words"},
      {"load stopped", footer::Loaded("/w/big.txt", 100, true), "Stopped: 100 words from big.txt"},
      {"loaded: an 8-bit list names its code page",
       footer::Loaded("/w/ru.txt", 3, false) + footer::ReadAs("windows-1251"),
       "3 words from ru.txt, read as windows-1251"},
      {"loaded: lines but no word",
       footer::Loaded("/w/names.txt", 0, false) + footer::NoneKept(false),
       "0 words from names.txt: no line starts with a lower-case letter"},
      {"loaded: forms but no word",
       footer::Loaded("/w/de_names.dic", 0, false) + footer::NoneKept(true),
       "0 words from de_names.dic: no form starts with a lower-case letter"},
      {"a spelling dictionary whose forms were capped",
       footer::Loaded("/usr/share/hunspell/hu_HU.dic", 20123456, false) +
           footer::WithAffixFile("/usr/share/hunspell/hu_HU.aff", 0, 0, "", 20000000),
       "20123456 words from hu_HU.dic and hu_HU.aff, its stems and the first 20000000 forms"},
      {"capped, with an affix line skipped",
       footer::Loaded("/w/x.dic", 300, false) +
           footer::WithAffixFile("/w/x.aff", 1, 7, "SFX B promises 2 rules and 1 follows", 250),
       "300 words from x.dic and x.aff, whose line 7 was skipped: SFX B promises 2 rules and 1 "
       "follows; its stems and the first 250 forms"},
      {"saved", footer::Saved("/home/me/results.txt", 6), "6 words saved in results.txt"},
      {"an eleventh letter refused", footer::TooLong(10), "At most 10 letters"},
      {"capitals found nothing", footer::CaseCounts(), "Case counts: the list is lower case"},
  };
  // SCOPED_TRACE puts the row's name on any failure, and EXPECT_EQ rather than ASSERT_EQ lets
  // every row be checked even after one fails.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.line, r.expected);
  }
}

// The footer after each step a first-time user takes, as frmMain sets it.
TEST(Footer, SaysWhatJustHappenedAfterEachStep) {
  TempFolder folder;
  // The three words are arrangements of the same six letters, so a Spell Check search of any
  // arrangement of them is expected to find 3.
  const std::string list = folder.Write("list.txt", CrLfLines({"enlist", "listen", "silent"}));
  std::vector<std::string> big;
  // The list holds 1000 words, a1000 to a1999; the load stopped at its first pump is expected to
  // keep 100 of them.
  for (int i = 0; i < 1000; ++i) big.push_back("a" + std::to_string(1000 + i));
  const std::string bigList = folder.Write("big.txt", CrLfLines(big));
  // None of these lines starts with a lower-case letter, so loading them keeps 0 words and the
  // footer gives that reason.
  const std::string names = folder.Write("names.txt", CrLfLines({"Anna", "Zoe", "1999"}));
  // An empty file has no lines at all, so its load line carries no reason after the count.
  const std::string empty = folder.Write("empty.txt", "");

  Harness h;
  // Label8 is the control whose text each step compares.
  const auto footer = [&] { return h.Show(C::Label8); };
  // The clock moves a quarter of a second at the first pump of a search.
  const auto tick = [&] {
    // Schedules the step for the next pump only. A search that runs without tick() leaves the
    // clock still and shows 0.00 s.
    h.host.At(h.host.PumpCalls() + 1, [](MemoryHost& m) { m.now += 0.25; });
  };
  // Starts the clock away from zero.
  h.host.now = 100;

  // The steps run in order on one Harness, so each expected line depends on the list, check boxes
  // and input that the earlier steps left.
  struct Step {
    const char* name;
    std::function<void()> act;
    const char* expected;
  };
  const Step steps[] = {
      {"at start", [] {}, "Every arrangement of a word"},
      {"Find with nothing typed", [&] { h.Click(C::btnFind); }, "Type a word first"},
      {"an eleventh letter typed", [&] { h.Type("abcdefghijk"); }, "At most 10 letters"},
      {"ten letters typed", [&] { h.Type("abcdefghij"); }, "At most 10 letters"},
      {"a search",
       [&] {
         tick();
         // "abc" has 3! = 6 arrangements, which gives the 6 words found.
         h.Find("abc");
       },
       "6 words found in 0.25 s"},
      {"Spell Check ticked", [&] { h.SetCheck(C::chkSpell, true); },
       "Spell Check needs a word list: Alt+L"},
      {"Find with no list", [&] { h.Find("listen"); }, "Spell Check needs a word list: Alt+L"},
      {"a list loaded", [&] { LoadThroughDialog(h, list); }, "3 words from list.txt"},
      {"a search in the list",
       [&] {
         tick();
         // With Spell Check ticked and list.txt loaded, only the list's three words are found.
         h.Click(C::btnFind);
       },
       "3 words found in 0.25 s"},
      {"saved",
       [&] {
         // This answers one save dialog. The next save has no answer left, so it is cancelled and
         // the footer keeps the saved line.
         h.host.saveAnswers.push_back(folder / "found.txt");
         h.Click(C::btnSaveOutput);
       },
       "3 words saved in found.txt"},
      {"a save cancelled", [&] { h.Click(C::btnSaveOutput); }, "3 words saved in found.txt"},
      {"capitals find nothing in the list", [&] { h.Find("LISTEN"); },
       "Case counts: the list is lower case"},
      {"a capital among lower case finds nothing", [&] { h.Find("\u00c9t\u00e9"); },
       "Case counts: the list is lower case"},
      {"lower case that finds nothing", [&] { h.Find("zzz"); }, "0 words found in 0.00 s"},
      {"Spell Check cleared", [&] { h.SetCheck(C::chkSpell, false); },
       "Every arrangement of a word"},
      {"Spell Check ticked again", [&] { h.SetCheck(C::chkSpell, true); },
       "Only words in list.txt"},
      {"Reset", [&] { h.Click(C::btnReset); }, "Only words in list.txt"},
      {"a blank typed", [&] { h.Type("list?n"); },
       "Only words in list.txt; ? stands for any letter"},
      {"another blank typed", [&] { h.Type("lis??n"); },
       "Only words in list.txt; ? stands for any letter"},
      {"the blanks taken out again", [&] { h.Type("listen"); }, "Only words in list.txt"},
      {"Spell Check cleared with a blank typed",
       [&] {
         // Clearing Spell Check brings back the arrangement line, even with a blank in the input.
         h.Type("list?n");
         h.SetCheck(C::chkSpell, false);
       },
       "Every arrangement of a word"},
      {"Spell Check ticked with a blank typed", [&] { h.SetCheck(C::chkSpell, true); },
       "Only words in list.txt; ? stands for any letter"},
      {"a search with a blank",
       [&] {
         tick();
         // "list?n" stays in the input from the step before, so the search runs with a blank and
         // still finds the list's 3 words.
         h.Click(C::btnFind);
       },
       "3 words found in 0.25 s"},
      {"the blank taken out after a search keeps what it found", [&] { h.Type("listen"); },
       "3 words found in 0.25 s"},
      {"Reset with a blank typed",
       [&] {
         h.Type("list?n");
         // After Reset the footer gives the idle line for the blank that is still typed.
         h.Click(C::btnReset);
       },
       "Only words in list.txt; ? stands for any letter"},
      {"a search stopped",
       [&] {
         // Clearing Spell Check makes the search cover every arrangement of "abcdef" rather than
         // the list.
         h.SetCheck(C::chkSpell, false);
         // At the third pump of the search, the clock moves 0.5 s and Stop is clicked. The footer
         // then reports what was found by that point, with that time.
         h.host.At(h.host.PumpCalls() + 3, [](MemoryHost& m) {
           m.now += 0.5;
           m.UserClick(C::btnStop);
         });
         h.Find("abcdef");
       },
       "Stopped: 3 words in 0.50 s"},
      {"a search reset",
       [&] {
         // Reset clicked during a search returns the footer to the idle line instead of a Stopped
         // line.
         h.host.At(h.host.PumpCalls() + 3, [](MemoryHost& m) { m.UserClick(C::btnReset); });
         h.Find("abcdef");
       },
       "Every arrangement of a word"},
      {"a load stopped",
       [&] {
         // Stop is clicked at the first pump of the load.
         h.host.At(h.host.PumpCalls() + 1, [](MemoryHost& m) { m.UserClick(C::btnStop); });
         LoadThroughDialog(h, bigList);
       },
       "Stopped: 100 words from big.txt"},
      {"a load cancelled", [&] { h.Click(C::btnLoadDict); }, "Stopped: 100 words from big.txt"},
      {"a list of names loaded", [&] { LoadThroughDialog(h, names); },
       "0 words from names.txt: no line starts with a lower-case letter"},
      {"an empty file loaded", [&] { LoadThroughDialog(h, empty); }, "0 words from empty.txt"},
  };
  // Each step's action runs first, and then the footer is compared with that step's expected line.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    EXPECT_EQ(footer(), s.expected);
  }
}

// A search ending within a second gets no statistics tick, so its labels say
// 0 per second and 0:00:00; the footer gives the time it took all the same.
TEST(Footer, TimesASearchThatEndsBeforeTheFirstTick) {
  Harness h;
  // This is 0.1 s before midnight. At the first pump the clock jumps to 0.03, so the 0.13 s
  // expected below covers the wrap: 86400 - 86399.9 + 0.03.
  h.host.now = 86399.9;  // and across midnight
  h.SetCheck(C::chkShort, true);
  // The clock is changed only at the first pump, so the search's elapsed time is fixed at that
  // point whatever happens later.
  h.host.At(1, [](MemoryHost& m) { m.now = 0.03; });
  h.Find("abcdefg");
  EXPECT_EQ(h.Show(C::lblWPS), "0");
  EXPECT_EQ(h.Show(C::lblElapsed), "0:00:00");
  EXPECT_EQ(h.Show(C::Label8), "13699 words found in 0.13 s");
}

}  // namespace
