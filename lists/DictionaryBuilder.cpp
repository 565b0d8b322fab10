#include "lists/DictionaryBuilder.h"

#include <string>

#include "lists/kernels/LineKernelChoice.h"
#include "lists/kernels/LineKernelTable.h"
#include "lists/kernels/Portable.h"
#include "text/Unicode.h"

DictionaryBuilder::Added DictionaryBuilder::AddRare(std::string_view line, bool padded) {
  std::size_t chars;
  wordkey::Key32 letters;
  bool normal;
  if (!PortableKernel::ReadChars(line, chars, letters, normal)) return Added::notText;
  std::string composed;
  if (!normal) {
    composed = text::ToNfc(line);
    line = composed;
    PortableKernel::ReadChars(line, chars, letters, normal);
  }
  // Composing may have made the first letter another one.
  std::size_t firstLength;
  const char32_t letter =
      line.empty() ? 0 : text::NextChar(line.data(), line.data() + line.size(), firstLength);
  const unsigned slot = grouping_.SlotOf(letter);
  if (slot == 0) return Added::notAWord;
  const std::int32_t at = store_.Count();
  // A composed line is no longer where the padding is.
  if (!store_.Append(line, wordkey::FromLetters(letters, chars), padded && composed.empty())) {
    return Added::full;
  }
  grouping_.Count(slot, letter, at, true);
  return Added::word;
}

void DictionaryBuilder::Forget() {
  store_.Forget();
  grouping_.Forget();
}

Dictionary DictionaryBuilder::Finish(const std::function<void()>& serve) {
  Dictionary d = grouping_.Finish(store_, serve);
  store_.Release();
  grouping_.Forget();
  return d;
}

// --- the load's loop -------------------------------------------------------

// The work a load does on each line, written once over the line kernel
// (kernels/LineKernel.h) that finds the lines and works them out. A line the
// kernel worked out costs the same whatever its alphabet and whatever it is:
// its first character's slot tells whether it is a word, and it is stored
// and counted either way, kept only if it is one. A rare line is read with
// the program's text rules (AddRare).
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

// The loop built once for each kernel of the table (kernels/LineKernelTable.h),
// compiled as the table compiles code for that kernel.
struct LoadLoops {
  using Read = DictionaryBuilder::Read;

  static Read Run(LineKernelChoice kernel, DictionaryBuilder& b, LineReader& f,
                  const std::function<bool()>& p) {
    return WithLineKernel(kernel,
                          [&]<LineKernel Kernel>() { return b.AddLinesWith<Kernel>(f, p); });
  }
};

DictionaryBuilder::Read DictionaryBuilder::AddLines(LineReader& file,
                                                    const std::function<bool()>& progress) {
  const LineKernelChoice kernel = ChosenLineKernel();
  for (;;) {
    const Read read = LoadLoops::Run(kernel, *this, file, progress);
    // Whether a file is UTF-8 is decided for the whole file, never line by
    // line: the words taken so far were read as UTF-8, so they go.
    if (read != Read::notText || file.EightBit()) return read;
    Forget();
    if (!file.ReadAgainAsEightBit()) return Read::end;
  }
}
