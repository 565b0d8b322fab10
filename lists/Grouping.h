#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "lists/Dictionary.h"
#include "lists/WordStore.h"

// Grouping: tells which lines are words by their first character, and puts
// the words of a load in the dictionary's order, grouped by first letter in
// code point order (a to z, then the letters past z), each letter's words in
// file order, with the first-letter index.
//
// Each first character has a slot: none (0) when a line that begins with it
// is no word (IsWordStart, WordRule.h); a to z their own (1 to 26); each
// letter past z one from 27 on, in the order the letters first come. A table
// remembers the slots of the characters below U+0800, so finding a line's
// slot costs one look-up. While a load stores words it counts each slot's
// words and notes whether they came in the dictionary's order already, as
// lists sorted for their language mostly do. Finish then moves only what is out of place: nothing
// for a list already grouped, only the words past z for a list sorted the way its language sorts (é
// among the e's), and every word otherwise. It does not read lines or store words (WordStore does).
class Grouping {
 public:
  Grouping() { Forget(); }

  // The slot of first character `c`.
  [[gnu::always_inline]] unsigned SlotOf(char32_t c) {
    if (c < kTable) [[likely]] {
      const unsigned slot = slotOf_[c];
      if (slot != kNotSeen) [[likely]]
        return slot;
    }
    return NewSlot(c);
  }
  // A line of first character `first`, of slot `slot`, was stored as word
  // `at` when `word`. No branch, so that lines that are words and lines that
  // are not can come in any mix.
  [[gnu::always_inline]] void Count(unsigned slot, char32_t first, std::int32_t at, bool word) {
    ++perSlot_[slot];  // slot 0 counts the lines that are no words
    inOrder_ &= !word || first >= lastFirst_;
    lastFirst_ = word ? first : lastFirst_;
    const bool ascii = word && first < 0x80;
    asciiInOrder_ &= !ascii || first >= lastAscii_;
    lastAscii_ = ascii ? first : lastAscii_;
    firstWideAt_ = word && !ascii && firstWideAt_ < 0 ? at : firstWideAt_;
  }

  // Hands the words of `store` over grouped and indexed, leaving `store`
  // empty. Grouping a long unsorted list takes a while: `serve`, if given, is
  // called every few hundred words meanwhile, so the window can serve its
  // events.
  Dictionary Finish(WordStore& store, const std::function<void()>& serve);
  // Forgets the words and slots, for a new reading of the file.
  void Forget();

 private:
  static constexpr char32_t kTable = 0x800;
  static constexpr std::uint16_t kNotSeen = 0xFFFF;
  static constexpr unsigned kFirstWide = 27;

  // The slot of a character not seen before, or of one past the table.
  unsigned NewSlot(char32_t c);
  // For each slot, the place of its letter's words among all the letters': a
  // to z 0 to 25, the letters past z from 26 in code point order.
  std::vector<std::size_t> Places() const;
  // Puts the words of letters past z after the others, each kind in file order.
  void PutWideLast(WordStore& store);
  struct WideAside;
  // Sets the words past z aside and closes the others up; `toChar` and
  // `toWord` say where they end.
  WideAside SetWideAside(WordStore& store, std::size_t& toChar, std::size_t& toWord);
  // Writes the words set aside after the others, from `toChar` and `toWord`,
  // grouped by letter.
  void PlaceWide(WordStore& store, const WideAside& aside, std::size_t toChar, std::size_t toWord);
  // Lays the words out grouped by first letter, for a file that was not.
  void Regroup(WordStore& store, Dictionary& d, const std::function<void()>& serve);

  // The slots of the characters below U+0800; kNotSeen for those not asked
  // about yet.
  std::array<std::uint16_t, kTable> slotOf_;
  // The same for the characters past the table, asked about more rarely.
  std::unordered_map<char32_t, unsigned> slotOfWide_;
  // The letters past z that began words, by slot from kFirstWide.
  std::vector<char32_t> wideLetters_;
  std::vector<std::int32_t> perSlot_;
  // Whether the words came in code point order of their first letters, and
  // whether the words of a to z did; the first letter of the last word and of
  // the last word of a to z; the first word past z, -1 until one comes. A list
  // sorted the way its language sorts (é among the e's, ñ after n) has a to z
  // in order but not all: then only the words past z need moving (PutWideLast).
  bool inOrder_ = true;
  bool asciiInOrder_ = true;
  char32_t lastFirst_ = 0;
  char32_t lastAscii_ = 0;
  std::int32_t firstWideAt_ = -1;
};
