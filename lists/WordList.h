#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "support/PageBuffer.h"

// WordList: a numbered list of words stored back to back in one character
// buffer, with an offsets array marking where each word ends.
//
// It holds the dictionary: one allocation per array instead of one per word,
// which halves the memory of a million short words, and any word is one
// look-up away.
// It does not sort, search, or know about lines or files. Words are UTF-8 text.
class WordList {
 public:
  WordList() { offsets_.PushBack(0); }
  // Takes over words already laid out the way the list keeps them: `chars`
  // back to back, and `offsets` holding 0 followed by where each word ends.
  // Lets a loader fill plain buffers at full speed and hand them over whole.
  WordList(PageBuffer<std::uint32_t>&& offsets, PageBuffer<char>&& chars)
      : offsets_(std::move(offsets)), chars_(std::move(chars)) {
    if (offsets_.empty()) offsets_.PushBack(0);
  }

  // Sizes the list for `words` words of `chars` characters in all, so that
  // adding that many never reallocates. Adding more still works.
  void Reserve(std::size_t words, std::size_t chars) {
    offsets_.Reserve(words + 1);
    chars_.Reserve(chars);
  }
  // Empties the list and gives its memory back.
  void Release() {
    offsets_.Release();
    chars_.Release();
    offsets_.PushBack(0);
  }
  // Returns unused reserved memory to the system, keeping the words.
  void ShrinkToFit() {
    offsets_.ShrinkToFit();
    chars_.ShrinkToFit();
  }

  void Add(std::string_view word) {
    chars_.Append(word.data(), word.size());
    offsets_.PushBack(static_cast<std::uint32_t>(chars_.size()));
  }

  std::int32_t Count() const { return static_cast<std::int32_t>(offsets_.size() - 1); }
  bool Empty() const { return offsets_.size() == 1; }
  // Word number `i`, counted from 0.
  std::string_view operator()(std::int32_t i) const {
    const auto k = static_cast<std::size_t>(i);
    return {chars_.data() + offsets_[k], offsets_[k + 1] - offsets_[k]};
  }
  std::size_t CapacityBytes() const {
    return offsets_.capacity() * sizeof(std::uint32_t) + chars_.capacity();
  }

 private:
  PageBuffer<std::uint32_t> offsets_;  // offsets_[k] .. offsets_[k+1] is word k
  PageBuffer<char> chars_;
};

// The words of a dictionary that begin with one letter past z: the words
// numbered `first` to `end` - 1.
struct LetterRange {
  char32_t letter;
  std::int32_t first;
  std::int32_t end;
};
