#pragma once

// The work a load does on each line, written once over the line kernel
// (kernels/LineKernel.h) that finds the lines and works them out. A line the
// kernel worked out costs the same whatever its alphabet and whatever it is:
// its first character's slot tells whether it is a word, and it is stored
// and counted either way, kept only if it is one. A rare line is read with
// the program's text rules (AddRare). The loop is a template so that each
// kernel's loop has all this inlined, with no call on the way of a line; only
// the file that builds those loops includes it (LetterGathering.cpp).

#include <string_view>

#include "files/DictionaryBuilder.h"

template <LineKernel Kernel>
[[gnu::always_inline]] inline DictionaryBuilder::Read DictionaryBuilder::AddLinesWith(
    LineReader& file, const std::function<bool()>& progress) {
  std::string_view line;
  LineFacts facts{};  // a rare line leaves the other fields as they were
  int toCount = 100;  // words until `progress` is called again
  while (file.Next<Kernel>(line, facts)) {
    bool word;
    if (!facts.rare) [[likely]] {
      const unsigned slot = grouping_.SlotOf(facts.first);
      word = slot != 0;
      const std::int32_t at = store_.Count();
      if (!store_.AppendIf(word, line, wordkey::FromLetters(facts.letters, facts.chars), true)) {
        return Read::full;
      }
      grouping_.Count(slot, facts.first, at, word);
    } else {
      const Added added = AddRare(line, true);
      if (added == Added::full) return Read::full;
      if (added == Added::notText) return Read::notText;
      word = added == Added::word;
    }
    toCount -= word ? 1 : 0;
    if (toCount == 0) [[unlikely]] {
      toCount = 100;
      store_.TouchAhead(file.Consumed(), file.SizeHint());
      if (!progress()) return Read::stopped;
    }
  }
  return Read::end;
}
