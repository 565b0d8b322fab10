#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/Host.h"
#include "lists/WordKey.h"
#include "lists/WordList.h"
#include "search/FoundList.h"
#include "support/PageBuffer.h"

struct Dictionary;
class DictionaryBuilder;
class LineReader;

// frmMain: the program's one window object, as the logic sees it.
//
// It owns all search state (the fields below, under the names the rest of the
// program uses) and every procedure: the search driver, the letter arrangements,
// the dictionary matching, the dictionary load, the save and the statistics
// tick; and it keeps the footer's line saying what just happened
// (search/Footer.h). Its methods live in search/, one file a concern
// (LoadDictionary.cpp, SaveOutput.cpp, StatsTick.cpp, ...); the reading and
// writing of word files they drive lives in lists/ and knows nothing of
// frmMain. It reaches the screen, the clock, the dialogs and the event pump
// only through its Host, and knows nothing of widgets.
//
// Everything runs on one thread; user actions arrive through the Events
// interface, either when idle or nested inside the work's calls to DoEvents.
// What a handler may do when it runs nested, inside a search (Shuffle,
// Checker) or a load (LoadDictionary), is all in this table; the work reads
// blnRunning after each DoEvents and stops when it is clear:
//
//   handler          in a search                        in a load
//   ---------------  ---------------------------------  ----------------------------
//   Find             nothing (searching_)               nothing (button disabled)
//   Stop             clears blnRunning                  clears blnRunning
//   Reset            clears blnRunning, the view, the   clears blnRunning, the view,
//                    statistics and the found list;     the statistics and the found
//                    later words are dropped            list; the words read so far
//                    (partsReleased_), and lngAttempts  stay
//                    goes back to 0
//   Anagram Output   varText, from the next word on     varText
//   Shorter Words    disabled; if it changes anyway,    blnShort, lngPoss
//                    blnShort and lngPoss, and the
//                    found list stores its words
//   Spell Check      disabled                           the footer's line
//   input edited     lngPoss (lngTotal keeps the        lngPoss; with Spell Check, the
//                    search's own total)                footer's line when a blank
//                                                       comes or goes
//   letter refused   the footer's line                  the footer's line
//   Load, Save       disabled                           disabled
//   timer tick       rate, elapsed and remaining time   (timer off)
//   window closed    Unload: releases the lists and ends the program; never returns
class frmMain final : public Events {
 public:
  // Once a spelling dictionary's load holds this many words, it keeps only
  // the dictionary's own words from then on, not the forms their affixes
  // make (search/LoadSpellingDictionary.cpp), so that a pair whose rules make
  // more (Hungarian's 142 million) ends with its words rather than out of
  // memory. Enough for the largest pair that fits whole (Italian, 24
  // million); at about 80 bytes a form at the load's peak, near 2 GB
  // (docs/PERFORMANCE.md).
  static constexpr std::int32_t kMostSpellingForms = 25'000'000;

  explicit frmMain(Host& host, std::int32_t mostSpellingForms = kMostSpellingForms);

  // --- event bindings ----------------------------------------------------
  void Click(Control c) override;
  void Change(Control c) override;
  void Timer() override;
  void Unload() override;
  void Refused(Control c) override;

  // --- search state and driver ------------------------------------------
  void Start();
  void FoundWord(std::string_view strAttempt);
  void StatsUpdate();
  void LightReset();

  // --- letter arrangements -----------------------------------------------
  static std::int32_t Factorial(std::int32_t n);
  void CalculatelngPoss();
  // Reports every arrangement of `Word` after the prefix `Build`.
  void Shuffle(std::string_view Word, std::string_view Build);

  // --- dictionary matching -------------------------------------------------
  void Checker(std::string_view Word);

  // --- word files ----------------------------------------------------------
  void LoadDictionaryCommand();
  void LoadDictionary(const std::string& fileName);
  void SaveOutputCommand();

  // --- statistics ------------------------------------------------------------
  void StatsTick();

  // --- state ----------------------------------------------------------------
  std::array<std::int32_t, 27> lngIndex{};
  std::int32_t lngStart = 0;
  std::int32_t lngPoss = 0;
  std::int32_t lngAttempts = 0;
  std::int32_t lngFound = 0;
  std::int32_t lngDictWords = 0;
  bool blnSpell = false;
  bool blnShort = false;
  std::int32_t varText = 0;
  bool blnRunning = false;
  std::int32_t lngNow = 0;
  std::int32_t lngElapsed = 0;
  // After the counters and flags, which every word of a search touches: the
  // lists are large objects, and before them they would spread those fields
  // over more cache lines.
  WordList strDict;
  FoundList strParts;

  // The total that the running search measures its progress against: the
  // dictionary size or the potential count as they were when it started, so an
  // edit of the input box mid-search cannot change it (or make it 0).
  std::int32_t lngTotal = 0;
  bool Searching() const { return searching_; }

  // --- dictionary load and matching aids --------------------------------------
  // Each dictionary word's length and letter set (lists/WordKey.h), made by the
  // load alongside strDict, so that Checker rules most words out with one or
  // two comparisons instead of a walk over their characters. Checker uses them
  // only while there is one for each word of strDict; for a dictionary filled
  // any other way it works them out as it goes, with the same results.
  PageBuffer<wordkey::Key32> dictKeys;
  // The words that begin with a letter past z, by letter in code point order
  // (lists/Dictionary.h): lngIndex has slots for a to z only, and slot 26 is
  // where these begin.
  std::vector<LetterRange> wideIndex;

 private:
  // What Shuffle does with each word of the order (search/Shuffle.cpp).
  struct ShuffleReports;
  // FoundWord, for words read from a buffer with FoundList::kPad readable bytes.
  template <bool kPadded>
  void Found(std::string_view strAttempt);
  // What Checker needs to know of its input word (search/Checker.cpp).
  struct InputLetters;
  // Checker's pass over one letter's words, from `first` up to `last`; false
  // once the search is stopped. kBlanks: an input with blanks, whose keys are
  // judged ahead of its words, and whose shorter words take blanks.
  template <bool kShort, bool kKeyed, bool kBlanks = false>
  bool CheckRange(InputLetters& word, std::int32_t first, std::int32_t last);
  // CheckRange's parts (search/Checker.cpp): a word's key, its full test,
  // the keys judged ahead with blanks, the keys of a stretch of words judged
  // at once, and the reports of the words that pass them.
  struct KeysAhead;
  template <bool kKeyed>
  wordkey::Key32 KeyAt(std::int32_t at) const;
  template <bool kShort, bool kKeyed, bool kBlanks>
  bool Matches(InputLetters& input, std::int32_t at) const;
  template <bool kShort, bool kKeyed>
  void JudgeAhead(const InputLetters& input, std::int32_t from, KeysAhead& ahead) const;
  template <bool kShort, bool kKeyed, bool kBlanks>
  std::uint32_t PassingKeys(const InputLetters& input, std::int32_t pos, std::int32_t end,
                            KeysAhead& ahead) const;
  template <bool kShort, bool kKeyed, bool kBlanks>
  bool ReportMatches(InputLetters& input, std::int32_t pos, std::uint32_t pass);
  // Reads `fileName` into `words` as a spelling dictionary when it is one
  // (search/LoadSpellingDictionary.cpp): false when it is to be read as a
  // plain list, `note` saying why for a .dic.
  bool ReadSpellingDictionary(const std::string& fileName, LineReader& file,
                              DictionaryBuilder& words, std::string& error, std::string& note);
  // Reads the lines `file` has left into `words`, one word a line; what went
  // wrong, or empty.
  std::string ReadPlainList(LineReader& file, DictionaryBuilder& words);
  // Makes `loaded`, read from `fileName`, the dictionary in use.
  void UseDictionary(Dictionary& loaded, const std::string& fileName);
  // Re-enables what LoadDictionary disabled and restores the cursor.
  void EndLoad();
  // Puts the footer's line for an idle window (search/Footer.h).
  void ShowIdleFooter();
  // The figures of a search that ran to its end.
  void ShowCompleted();
  // Puts the footer's line for a search that has just ended on `input`;
  // `wasReset` when a Reset came during it.
  void ShowEndFooter(const std::string& input, bool wasReset);

  Host& host_;
  const std::int32_t mostSpellingForms_;
  bool searching_ = false;
  // The clock when the running search started, to the fraction of a second,
  // for the footer's line at its end.
  double startedAt_ = 0;
  // The file the dictionary in use came from; empty while none is loaded.
  std::string listPath_;
  // Set when Reset releases the found list under a running search: words
  // reported after that are dropped, so the list and the view stay empty.
  bool partsReleased_ = false;
  // Whether the input box held a blank (search/Blank.h) at its last change.
  bool inputBlank_ = false;
  // Set while the arrangement search that Start runs reports the very words
  // strParts describes (FoundList::Arrange), so they are counted, not stored.
  bool arranging_ = false;
  // What StatsUpdate last showed, so that refreshes that would show the same
  // figures (several per multiple of ten) cost two comparisons.
  std::int32_t shownFound_ = -1;
  std::int64_t shownPercent_ = -1;
  // The positions [percentFrom_, percentTo_) show shownPercent_ of percentTotal_.
  std::int64_t percentFrom_ = 0;
  std::int64_t percentTo_ = 0;
  std::int32_t percentTotal_ = 0;
};

inline void frmMain::FoundWord(std::string_view strAttempt) {
  Found<false>(strAttempt);
}

template <bool kPadded>
inline void frmMain::Found(std::string_view strAttempt) {
  if (partsReleased_) return;
  ++lngFound;
  if constexpr (kPadded) {
    if (arranging_) {
      strParts.AddArranged();
    } else {
      strParts.AddPadded(strAttempt);
    }
  } else {
    // A word from anywhere but the search: the list stores the words it
    // described, and the search's later words must be stored after it.
    arranging_ = false;
    strParts.Add(strAttempt);
  }
  if (varText != 0) host_.AppendLine(Control::txtOutput, strAttempt);
}
