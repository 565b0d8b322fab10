#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "files/ArrangementWalk.h"
#include "files/PageBuffer.h"

// FoundList: the words a search reports, numbered from 1, in the order found.
//
// A ten-letter search reports up to 9,864,100 words of about nine letters, so
// the list is written at memory speed and its size is the cost: each word is
// stored as its length (one byte below 128, more above) followed by its
// characters, in one buffer, with the position of every 64th word kept aside.
// That is about one byte of overhead a word where an offsets array takes four.
// Reading the words in order, or word i after word i − 1, costs a step; any
// other word costs at most 63 steps from the nearest kept position.
//
// The words of an arrangement search need not be stored at all: they follow
// from the letters and the shorter-words option, so the list can instead
// describe them (Arrange) and count them as they come (AddArranged), and make
// each one again when it is read. A search that reports ten million words then
// writes no memory for them, and the first search of a new process does not
// wait for the system to back 100 MB. Adding any other word to such a list
// first stores the words it describes.
//
// It does not sort or search, and it only grows until it is released or recycled.
class FoundList {
 public:
  // Words of at most kPad characters from a buffer with kPad readable bytes
  // are copied with one fixed-size copy (see AddPadded).
  static constexpr std::size_t kPad = 16;

  // Sizes the list for `words` words of `chars` characters in all, so that
  // adding that many never reallocates. Adding more still works.
  void Reserve(std::size_t words, std::size_t chars) {
    bytes_.Reserve(chars + words * LengthBytes(kPad) + kPad + 1);
    blocks_.Reserve(words / kBlock + 1);
  }
  // Empties the list and gives its memory back.
  void Release() {
    arranged_ = false;
    bytes_.Release();
    blocks_.Release();
    Forget();
  }
  // Empties the list but keeps its memory for the next search, handed back to
  // the system lazily (see PageBuffer::Recycle).
  void Recycle() {
    arranged_ = false;
    bytes_.Recycle();
    blocks_.Recycle();
    Forget();
  }
  void ShrinkToFit() {
    bytes_.ShrinkToFit();
    blocks_.ShrinkToFit();
  }

  // Empties the list and makes it describe the words of an arrangement search
  // of `letters` (see ArrangementWalk), of which AddArranged counts one at a time.
  // False, leaving the list empty and storing, for more letters than that
  // knows. The memory the list holds is kept, as Recycle does.
  bool Arrange(std::string_view letters, bool shorter) {
    Recycle();
    arranged_ = words_.Assign(letters, shorter);
    reader_ = words_;
    readerNext_ = 0;
    return arranged_;
  }
  // Whether the list describes its words rather than storing them.
  bool Arranged() const { return arranged_; }
  // Counts the next word of the arrangement search the list describes.
  void AddArranged() { ++count_; }
  // Stores the words the list describes, so that other words can follow them.
  void Materialise() {
    if (!arranged_) return;
    ArrangementWalk words = words_;
    const std::size_t count = count_;
    arranged_ = false;
    Forget();
    // Sized once: no word is longer than the letters.
    Reserve(count, count * words.Letters().size());
    for (std::size_t i = 0; i < count && words.Next(); ++i) Add(words.Word());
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

  // Word number i, counting from 1. A described word is valid until the next
  // read; reading in order costs a step a word, going back starts again.
  std::string_view operator()(std::int32_t i) const {
    const auto k = static_cast<std::size_t>(i - 1);
    if (arranged_) {
      if (readerNext_ > k + 1) {
        reader_ = words_;
        readerNext_ = 0;
      }
      for (; readerNext_ < k + 1; ++readerNext_) reader_.Next();
      return reader_.Word();
    }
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
  mutable std::size_t cursorIndex_ = 0;
  mutable std::size_t cursorAt_ = 0;
  // The search the list describes instead of storing, and where reading it is.
  bool arranged_ = false;
  ArrangementWalk words_;
  mutable ArrangementWalk reader_;
  mutable std::size_t readerNext_ = 0;  // words read since the first
};
