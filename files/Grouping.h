#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "files/Dictionary.h"
#include "files/WordStore.h"

// Grouping: puts the words of a load in the dictionary's order, grouped by
// first letter in code point order (a to z, then the letters past z), each
// letter's words in file order, and makes the first-letter index.
//
// While a load stores words it counts each first letter's words and notes
// whether they came in that order already, as lists sorted for their language
// mostly do. Finish then moves only what is out of place: nothing for a list
// already grouped, only the words past z for a list sorted the way its
// language sorts (é among the e's), and every word otherwise. It does not
// read lines, decide what a word is, or store words (WordStore does).
class Grouping {
 public:
  // A word of first letter a to z (0 to 25) was stored.
  void Count(unsigned letter) {
    grouped_ &= letter >= last_;  // no branch: an unsorted file would mispredict it half the time
    last_ = letter;
    ++perLetter_[letter];
  }
  // A word of first letter `letter`, past z, was stored as word `at`.
  void CountWide(char32_t letter, std::int32_t at) {
    if (wideWords_++ == 0) firstWideAt_ = at;
    wideGrouped_ &= letter >= lastWide_;
    lastWide_ = letter;
    ++perWide_[WideSlot(letter) - 26];
  }

  // Hands the words of `store` over grouped and indexed, leaving `store`
  // empty. Grouping a long unsorted list takes a while: `serve`, if given, is
  // called every few hundred words meanwhile, so the window can serve its
  // events.
  Dictionary Finish(WordStore& store, const std::function<void()>& serve);
  // Forgets the counts, for a new reading of the file.
  void Forget();

 private:
  // The slot of a letter past z: 26 on, in the order the letters came.
  std::size_t WideSlot(char32_t letter);
  // Where the words of each slot go: a to z in order, then the letters past z
  // in code point order.
  std::vector<std::size_t> SlotOrder() const;
  // Puts the words of letters past z after the others, each kind in file order.
  void PutWideLast(WordStore& store);
  // Lays the words out grouped by first letter, for a file that was not.
  void Regroup(WordStore& store, Dictionary& d, const std::function<void()>& serve);

  std::array<std::int32_t, 26> perLetter_{};
  // The first letter of the last word of a to z, 0 to 25, and whether those
  // words came grouped by it.
  unsigned last_ = 0;
  bool grouped_ = true;
  // The same for the words of letters past z, by code point, and where the
  // first of them came and how many there are. A list sorted the way its
  // language sorts (é among the e's, ñ after n) has both kinds grouped but
  // mixed: then only the words past z need moving (PutWideLast).
  char32_t lastWide_ = 0;
  bool wideGrouped_ = true;
  std::int32_t firstWideAt_ = 0;
  std::int32_t wideWords_ = 0;
  // The letters past z that began words so far, in the order they came, with
  // their slots (26 on) and word counts.
  std::vector<char32_t> wideLetters_;
  std::vector<std::int32_t> perWide_;
  std::unordered_map<char32_t, std::size_t> wideSlots_;
  char32_t slotLetter_ = 0;  // the letter of the last WideSlot answer, and its slot
  std::size_t lastWideSlot_ = 0;
};
