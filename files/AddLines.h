#pragma once

// The work a load does on each line, written once over the line kernel
// (kernels/LineKernel.h) that finds the lines and gathers their letters:
// whether the line is a word, its key, storing it and counting its first
// letter. It is a template so that each kernel's loop has it inlined, with no
// call on the way of an ASCII line; only the files that build those loops
// include it (LetterGathering.cpp, and DictionaryBuilder.cpp for Add).

#include <cstddef>
#include <string>
#include <string_view>

#include "files/DictionaryBuilder.h"
#include "files/kernels/Portable.h"
#include "text/Unicode.h"

template <LineKernel Kernel>
[[gnu::always_inline]] inline DictionaryBuilder::Read DictionaryBuilder::AddLinesWith(
    LineReader& file, const std::function<bool()>& progress) {
  std::string_view line;
  wordkey::Key32 letters;
  int toCount = 100;  // words until `progress` is called again
  while (file.Next<Kernel>(line, letters)) {
    const Added added = AddLine<Kernel, true>(line, letters);
    if (added != Added::word) {
      if (added == Added::notAWord) continue;
      return added == Added::full ? Read::full : Read::notText;
    }
    if (--toCount == 0) {
      toCount = 100;
      store_.TouchAhead(file.Consumed(), file.SizeHint());
      if (!progress()) return Read::stopped;
    }
  }
  return Read::end;
}

template <LineKernel Kernel, bool kPadded>
inline DictionaryBuilder::Added DictionaryBuilder::AddLine(std::string_view line,
                                                           wordkey::Key32 letters) {
  const unsigned letter = line.empty() ? 26u : static_cast<unsigned char>(line[0]) - 'a';
  if (letter >= 26 || (letters & wordkey::kWide) != 0) [[unlikely]] {
    // A line past ASCII: its characters must be read. Any other line that
    // does not begin with a to z begins with no letter at all.
    return (letters & wordkey::kWide) != 0 ? AddWide<Kernel, kPadded>(line, letters)
                                           : Added::notAWord;
  }
  if (!store_.Append(line, wordkey::FromLetters(letters, line.size()), kPadded)) {
    return Added::full;
  }
  grouping_.Count(letter);
  return Added::word;
}

template <LineKernel Kernel, bool kPadded>
[[gnu::noinline]] DictionaryBuilder::Added DictionaryBuilder::AddWide(std::string_view line,
                                                                      wordkey::Key32 gathered) {
  std::size_t chars;
  wordkey::Key32 letters;
  bool normal;
  // Only a padded line has the bytes past its end that a kernel may read.
  using Scan = std::conditional_t<kPadded, Kernel, PortableKernel>;
  if (!Scan::ScanWide(line, gathered, chars, letters, normal)) return Added::notText;
  const auto first = static_cast<unsigned char>(line[0]);
  // A line that begins with ASCII other than a to z begins with no letter,
  // whatever follows.
  if (first < 0x80 && (first < 'a' || first > 'z')) return Added::notAWord;
  std::string composed;
  if (!normal) {
    composed = text::ToNfc(line);
    line = composed;
    PortableKernel::ScanWide(line, gathered, chars, letters, normal);
  }
  // a to z, as most words past ASCII begin (composing may have made the
  // first letter one past z).
  char32_t letter = static_cast<unsigned char>(line[0]);
  if (letter >= 0x80) {
    std::size_t firstLength;
    letter = text::NextChar(line.data(), line.data() + line.size(), firstLength);
    if (!text::IsLowerLetter(letter)) return Added::notAWord;
  }
  const std::int32_t at = store_.Count();
  // As an ASCII word is copied: 16 bytes at once where the line has them to read.
  if (!store_.Append(line, wordkey::FromLetters(letters, chars), kPadded && composed.empty())) {
    return Added::full;
  }
  if (letter < 0x80) {
    grouping_.Count(letter - 'a');
  } else {
    grouping_.CountWide(letter, at);
  }
  return Added::word;
}
