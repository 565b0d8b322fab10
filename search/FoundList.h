#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "search/Arrangements.h"
#include "support/PageBuffer.h"
#include "text/Unicode.h"

// FoundList: the words a search reports, numbered from 1, in the order found.
//
// A ten-letter search reports up to 9,864,100 words of about nine letters, so
// the list is written at memory speed and its size is the cost: each word is
// stored as its length (one byte below 128, more above) followed by its
// characters, in one buffer, with the position of every 64th word kept aside.
// That is about one byte of overhead a word where an offsets array takes four.
// Reading the words in order (ForEach), or word i after word i − 1, costs a
// step; any other word costs at most 63 steps from the nearest kept position.
//
// The words of an arrangement search need not be stored at all: they follow
// from the letters and the shorter-words option, so the list can instead
// describe them (Arrange) and count them as they come (AddArranged), and make
// them again in the search's order (Arrangements.h) when they are read in
// order. A search that reports ten million words then writes no memory for
// them, and the first search of a new process does not wait for the system
// to back 100 MB. Adding any other word to such a list, or reading one of its
// words by number, first stores the words it describes.
//
// It does not sort or search, and it only grows until it is released.
class FoundList {
 public:
  // Words of at most kPad characters from a buffer with kPad readable bytes
  // are copied with one fixed-size copy (see AddPadded).
  static constexpr std::size_t kPad = kArrangementPad;

  // Sizes the list for `words` words of `chars` characters in all, so that
  // adding that many never reallocates. Adding more still works.
  void Reserve(std::size_t words, std::size_t chars) {
    bytes_.Reserve(chars + words * LengthBytes(kPad) + kPad + 1);
    blocks_.Reserve(words / kBlock + 1);
  }
  // Empties the list and gives its memory back.
  void Release() {
    arranged_ = false;
    letters_.clear();
    bytes_.Release();
    blocks_.Release();
    Forget();
  }
  void ShrinkToFit() {
    bytes_.ShrinkToFit();
    blocks_.ShrinkToFit();
  }

  // Empties the list and makes it describe the words of an arrangement search
  // of `letters` (Arrangements.h), of which AddArranged counts one at a time.
  // False, leaving the list empty and storing, for more letters than such a
  // search places.
  bool Arrange(std::string_view letters, bool shorter) {
    Release();
    if (text::CountChars(letters) > static_cast<std::size_t>(kMaxArrangedLetters)) return false;
    letters_.assign(letters);
    shorter_ = shorter;
    arranged_ = true;
    return true;
  }
  // Counts the next word of the arrangement search the list describes.
  void AddArranged() { ++count_; }
  // Stores the words the list describes, so that other words can follow them.
  void Materialise() {
    if (!arranged_) return;
    const std::string letters = std::move(letters_);
    const auto count = static_cast<std::int32_t>(count_);
    arranged_ = false;
    Forget();
    auto store = [this](std::string_view word) { AddPadded(word); };
    Replay(letters, count, store);
  }

  void Add(std::string_view word) {
    if (arranged_) Materialise();
    StartWord();
    char* at = bytes_.Spare(LengthBytes(word.size()) + word.size());
    at = PutLength(at, word.size());
    std::memcpy(at, word.data(), word.size());
    bytes_.Commit(LengthBytes(word.size()) + word.size());
    ++count_;
  }
  // For words read from a buffer with at least kPad readable bytes. The
  // common case (a short word that starts no block, with room for it) is kept
  // small enough to inline into a search's innermost loop; the rest is a call.
  void AddPadded(std::string_view word) {
    if (word.size() <= kPad && count_ != nextBlock_ && !arranged_ &&
        bytes_.capacity() - bytes_.size() >= 1 + kPad) {
      char* at = bytes_.data() + bytes_.size();
      at[0] = static_cast<char>(word.size());
      std::memcpy(at + 1, word.data(), kPad);
      bytes_.Commit(1 + word.size());
      ++count_;
    } else {
      AddPaddedSlowly(word);
    }
  }

  std::int32_t Count() const { return static_cast<std::int32_t>(count_); }
  bool Empty() const { return count_ == 0; }

  // Calls `f` with each of the first `count` words (no more than there are),
  // in order. A described word is valid during its call only.
  template <typename F>
  void ForEach(std::int32_t count, F&& f) const {
    if (count > Count()) count = Count();
    if (arranged_) {
      Replay(letters_, count, f);
      return;
    }
    const char* at = bytes_.data();
    for (std::int32_t k = 0; k < count; ++k) {
      std::size_t size;
      at = GetLength(at, size);
      f(std::string_view(at, size));
      at += size;
    }
  }

  // Word number i, counting from 1.
  std::string_view operator()(std::int32_t i) {
    Materialise();
    const auto k = static_cast<std::size_t>(i - 1);
    if (k != cursorIndex_) {
      // Walk on from the last word read, or from the nearest kept position.
      const std::size_t block = k / kBlock;
      if (k < cursorIndex_ || k / kBlock != cursorIndex_ / kBlock) {
        cursorIndex_ = block * kBlock;
        cursorAt_ = blocks_[block];
      }
      while (cursorIndex_ < k) {
        std::size_t size;
        const char* p = GetLength(bytes_.data() + cursorAt_, size);
        cursorAt_ = static_cast<std::size_t>(p - bytes_.data()) + size;
        ++cursorIndex_;
      }
    }
    std::size_t size;
    const char* p = GetLength(bytes_.data() + cursorAt_, size);
    return {p, size};
  }

  // Bytes held: lengths and characters together.
  std::size_t Bytes() const { return bytes_.size(); }
  std::size_t CapacityBytes() const {
    return bytes_.capacity() + blocks_.capacity() * sizeof(std::size_t);
  }

 private:
  static constexpr std::size_t kBlock = 64;

  static std::size_t LengthBytes(std::size_t n) {
    std::size_t bytes = 1;
    while (n >= 128) {
      n >>= 7;
      ++bytes;
    }
    return bytes;
  }
  // Seven bits a byte, low bits first; the top bit says another byte follows.
  static char* PutLength(char* at, std::size_t n) {
    while (n >= 128) {
      *at++ = static_cast<char>((n & 127) | 128);
      n >>= 7;
    }
    *at++ = static_cast<char>(n);
    return at;
  }
  static const char* GetLength(const char* at, std::size_t& n) {
    n = 0;
    for (unsigned shift = 0;; shift += 7) {
      const auto byte = static_cast<unsigned char>(*at++);
      n |= static_cast<std::size_t>(byte & 127) << shift;
      if (byte < 128) return at;
    }
  }
  // Forgets the words and the reading position; the buffers are the caller's.
  void Forget() {
    count_ = 0;
    nextBlock_ = 0;
    cursorIndex_ = 0;
    cursorAt_ = 0;
  }
  void StartWord() {
    if (count_ == nextBlock_) {
      blocks_.PushBack(bytes_.size());
      nextBlock_ += kBlock;
    }
  }
  // Makes the first `count` words of the arrangement search of `letters`
  // again and passes each to `f`.
  template <typename F>
  void Replay(const std::string& letters, std::int32_t count, F& f) const {
    std::int32_t left = count;
    struct Words {
      F* f;
      std::int32_t* left;
      bool shorter;
      bool Running() const { return *left > 0; }
      bool Shorter() const { return shorter; }
      void Report(std::string_view word) {
        if (*left == 0) return;
        --*left;
        (*f)(word);
      }
      void Complete() {}
      void CallEnd() {}
    };
    ArrangeLetters(letters, {}, Words{&f, &left, shorter_});
  }
  [[gnu::noinline]] void AddPaddedSlowly(std::string_view word) {
    if (word.size() > kPad || arranged_) return Add(word);
    StartWord();
    char* at = bytes_.Spare(1 + kPad);
    at[0] = static_cast<char>(word.size());
    std::memcpy(at + 1, word.data(), kPad);
    bytes_.Commit(1 + word.size());
    ++count_;
  }

  PageBuffer<char> bytes_;
  PageBuffer<std::size_t> blocks_;  // where words 0, 64, 128, ... start
  std::size_t count_ = 0;
  std::size_t nextBlock_ = 0;  // the count at which the next block starts
  // The last word read, so that reading in order costs one step a word.
  std::size_t cursorIndex_ = 0;
  std::size_t cursorAt_ = 0;
  // The search the list describes instead of storing.
  bool arranged_ = false;
  std::string letters_;
  bool shorter_ = false;
};
