#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "lists/Dictionary.h"
#include "lists/Grouping.h"
#include "lists/LineReader.h"
#include "lists/WordStore.h"
#include "lists/kernels/LineKernel.h"

// DictionaryBuilder: collects the words of a word list line by line and makes
// a Dictionary of them.
//
// Lines are UTF-8. Which lines are words, IsWordStart says (WordRule.h); a
// word is kept in normal form C, so that a list saved decomposed finds what
// its composed copy finds. A line that is not UTF-8 is refused as such
// (notText): the caller decides what the file is. The words are stored as they come (WordStore) and
// put in order at the end (Grouping). It does not read files (LineReader does) and knows nothing of
// the window.
class DictionaryBuilder {
 public:
  enum class Added : std::uint8_t { word, notAWord, full, notText };

  // Sizes the storage for a file of `fileBytes` bytes at most, so reading it
  // never reallocates; the unused rest is given back by Finish.
  void Reserve(std::uint64_t fileBytes) { store_.Reserve(fileBytes); }

  // Adds one line, read with the program's text rules.
  Added Add(std::string_view line) { return AddRare(line, false); }

  // How AddLines ended.
  enum class Read : std::uint8_t { end, stopped, full, notText };
  // Adds the words of the lines `file` has left, until its end or a read error
  // (file.Error() tells them apart), or until the list is full. After every 100
  // words `progress` is called; when it returns false the reading stops there.
  // A line that is not UTF-8 makes the file 8-bit text: every word taken so far
  // is dropped and the file is read again from its start as such (the count
  // starts again too). The lines are read with the kernel
  // ChosenLineKernel() names (kernels/LineKernelChoice.h), chosen once per call.
  Read AddLines(LineReader& file, const std::function<bool()>& progress);

  std::int32_t Count() const { return store_.Count(); }
  // Word `i` of those added so far (0 to Count() - 1), as stored; valid
  // until the next word is added.
  std::string_view Word(std::int32_t i) const {
    const auto k = static_cast<std::size_t>(i);
    const std::size_t start = k == 0 ? 0 : store_.ends[k];
    return {store_.chars.data() + start, store_.ends[k + 1] - start};
  }
  // Hands the words over, grouped and indexed; the builder is empty afterwards.
  // Grouping a long unsorted list takes a while: `serve`, if given, is called
  // every few hundred words meanwhile, so the window can serve its events.
  Dictionary Finish(const std::function<void()>& serve = {});

 private:
  // The load's loop, written once over the line kernel and built for each
  // kernel in DictionaryBuilder.cpp.
  friend struct LoadLoops;
  template <LineKernel Kernel>
  Read AddLinesWith(LineReader& file, const std::function<bool()>& progress);
  // Adds a line read with the program's text rules: a line no kernel worked
  // out, or one added on its own. With `padded`, kLineLookAhead bytes past
  // the line's end can be read.
  [[gnu::noinline]] Added AddRare(std::string_view line, bool padded);
  // Forgets the words, keeping the buffers for a new reading of the file.
  void Forget();

  WordStore store_;
  Grouping grouping_;
};
