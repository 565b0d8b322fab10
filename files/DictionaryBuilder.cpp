#include "files/DictionaryBuilder.h"

#include <string>

#include "files/kernels/Portable.h"
#include "text/Unicode.h"

DictionaryBuilder::Added DictionaryBuilder::AddRare(std::string_view line, bool padded) {
  std::size_t chars;
  wordkey::Key32 letters;
  bool normal;
  if (!PortableKernel::ReadChars(line, chars, letters, normal)) return Added::notText;
  // A line that begins with ASCII other than a to z begins with no letter,
  // whatever follows.
  const auto first = line.empty() ? 0u : static_cast<unsigned char>(line[0]);
  if (first < 0x80 && (first < 'a' || first > 'z')) return Added::notAWord;
  std::string composed;
  if (!normal) {
    composed = text::ToNfc(line);
    line = composed;
    PortableKernel::ReadChars(line, chars, letters, normal);
  }
  // Composing may have made the first letter another one.
  std::size_t firstLength;
  const char32_t letter = text::NextChar(line.data(), line.data() + line.size(), firstLength);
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
