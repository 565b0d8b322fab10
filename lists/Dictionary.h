#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "lists/WordKey.h"
#include "lists/WordList.h"
#include "support/PageBuffer.h"

// A loaded word list: the words grouped by first letter in the order of the
// letters' code points (a to z, then any letters past z), in file order
// within each letter; the first-letter index; and each word's key (WordKey.h).
// DictionaryBuilder makes it; it holds no code.
struct Dictionary {
  WordList words;
  PageBuffer<wordkey::Key32> keys;
  // Slot c is where the words of letter c (a to z) begin, slot 26 where they
  // end: the count, unless words begin with letters past z. A letter with no
  // words begins where the next letter's words begin, so its range is empty
  // and every other range exact.
  std::array<std::int32_t, 27> index{};
  // The letters past z that begin words, in code point order, each with its
  // words; they follow the words of a to z.
  std::vector<LetterRange> wide;
  // The lines (or forms) read that were no words, for telling a user why a
  // file with lines gave none.
  std::int32_t notWords = 0;
};
