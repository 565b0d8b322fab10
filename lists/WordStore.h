#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "lists/WordKey.h"
#include "support/PageBuffer.h"

// WordStore: the words a load collects, laid out as the dictionary keeps them
// (their characters back to back, where each ends, and each one's key), in
// plain buffers filled in place and handed over whole.
//
// It sizes the buffers from the file's size up front, in whole 2 MB huge
// pages, grows them when a file holds more than that, and faults in their
// pages ahead of the writing, one at a time, so that no two fall between the
// same two rounds of events. It does not read lines, decide what a word is,
// or put the words in order (Grouping does).
class WordStore {
 public:
  // The word count is a signed 32-bit figure and word offsets are 32-bit.
  static constexpr std::int32_t kMaxWords = 2147483647;
  static constexpr std::uint64_t kMaxChars = 4294967295u;
  // Bytes copied at once for a word of up to that many: readable from the
  // start of a padded line (LineReader's lines have more), and room for them
  // is kept past the words.
  static constexpr std::size_t kCopy = 32;

  // Sizes the buffers for a file of `fileBytes` bytes at most, so storing its
  // words never reallocates; Trim gives the unused rest back.
  void Reserve(std::uint64_t fileBytes);

  // Stores `line` with its key, and counts it as a word only when `keep`: a
  // load stores every line and lets the next one overwrite those that are not
  // words, so that what a line is costs no branch. False, storing nothing,
  // when a kept line would make the list too long. With `padded`, kCopy bytes
  // can be read from the line's start whatever its length: a short line is
  // then copied with one fixed-size move.
  [[gnu::always_inline]] bool AppendIf(bool keep, std::string_view line, wordkey::Key32 key,
                                       bool padded) {
    const std::size_t length = line.size();
    const std::size_t room = padded && length < kCopy ? kCopy : length;
    // One test for room and for the limits of the counts (MakeRoom).
    if (charsUsed_ + room > charLimit_ || count_ >= wordLimit_) [[unlikely]] {
      if (!MakeRoom(keep, length, room)) return false;
    }
    char* const to = chars.data() + charsUsed_;
    if (padded && length <= kCopy) [[likely]] {
      std::memcpy(to, line.data(), kCopy);
    } else {
      CopyWord(to, line);
    }
    keys[static_cast<std::size_t>(count_)] = key;
    ends[static_cast<std::size_t>(count_) + 1] = static_cast<std::uint32_t>(charsUsed_ + length);
    count_ += keep ? 1 : 0;
    charsUsed_ += keep ? length : 0;
    return true;
  }
  // Stores a word: false, storing nothing, when the list is full.
  bool Append(std::string_view word, wordkey::Key32 key, bool padded) {
    return AppendIf(true, word, key, padded);
  }

  // Faults in the next 2 MB page of one of the three buffers ahead of the
  // writing, when one is needed within kTouchLead words and none was faulted
  // in the last kTouchSpacing words, so that no two slow page faults (ends and
  // keys would need theirs at the same word) fall between two rounds of events
  // (docs/PERFORMANCE.md). Pages the rest of the file (`consumed` of `size`
  // bytes read so far) will likely not need are left alone.
  void TouchAhead(std::uint64_t consumed, std::uint64_t size);

  std::int32_t Count() const { return count_; }
  std::size_t CharCount() const { return charsUsed_; }

  // Cuts the buffers to the words they hold (ends with its leading 0), for
  // Grouping to reorder or hand over.
  void Trim();
  // Forgets the words, keeping the buffers for a new reading of the file.
  void Forget();
  // Forgets the words and gives the buffers back.
  void Release();

  // Copies a short word with two overlapping fixed-size moves instead of a
  // call: most words are 4 to 16 characters long.
  static void CopyWord(char* to, std::string_view word) {
    const char* from = word.data();
    const std::size_t n = word.size();
    if (n >= 8 && n <= 16) {
      std::uint64_t head, tail;
      std::memcpy(&head, from, 8);
      std::memcpy(&tail, from + n - 8, 8);
      std::memcpy(to, &head, 8);
      std::memcpy(to + n - 8, &tail, 8);
    } else if (n >= 4 && n < 8) {
      std::uint32_t head, tail;
      std::memcpy(&head, from, 4);
      std::memcpy(&tail, from + n - 4, 4);
      std::memcpy(to, &head, 4);
      std::memcpy(to + n - 4, &tail, 4);
    } else {
      std::memcpy(to, from, n);
    }
  }

  // chars[0, CharCount()) holds the words back to back, ends[0, Count()]
  // holds 0 and where each word ends, keys[0, Count()) each word's key.
  PageBuffer<char> chars;
  PageBuffer<std::uint32_t> ends;
  PageBuffer<wordkey::Key32> keys;

 private:
  static constexpr std::size_t kTouchLead = 131072;
  static constexpr std::size_t kTouchSpacing = 32768;

  // How many words' ends and keys there is room for, counting the leading
  // end 0. Either array may have less room than the other when a reserve was
  // only partly granted.
  std::size_t WordRoom() const { return std::min(ends.capacity(), keys.capacity() + 1); }
  // For a line of `length` bytes taking `room`: false when it is to be kept
  // and would make the list too long; else makes room for it.
  bool MakeRoom(bool keep, std::size_t length, std::size_t room);
  // Makes room for at least one more word of `length` characters.
  void Grow(std::size_t length);
  // Sets the limits AppendIf tests against: the room in the buffers, and no
  // further than the counts can go.
  void SetLimits();

  std::size_t charsUsed_ = 0;
  std::int32_t count_ = 0;
  // AppendIf takes its fast way while charsUsed_ + room stays within
  // charLimit_ and count_ below wordLimit_.
  std::size_t charLimit_ = 0;
  std::int32_t wordLimit_ = 0;
  // Bytes of chars, ends and keys faulted in by TouchAhead, and the count
  // when it last did.
  std::array<std::size_t, 3> touched_{};
  std::size_t lastTouch_ = 0;
};
