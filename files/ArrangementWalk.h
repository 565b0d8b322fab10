#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "text/Unicode.h"

// ArrangementWalk: walks, one at a time, the words that an arrangement search of
// some letters reports, in the order it reports them.
//
// The search places each remaining letter in turn at the next position, in
// the letters' own order, and arranges the rest after it; it reports every
// complete arrangement and, with shorter words, every prefix on the way, a
// prefix before the longer words that start with it. Repeated letters give
// repeated words, as they do in the search. A letter is a character: one
// past ASCII is placed whole, with all its bytes. The words follow from the
// letters and that one option, so a list of them can be read back without
// being stored. It keeps no list and does not search a dictionary.
class ArrangementWalk {
 public:
  // More letters than this never reach a search: the input box holds ten.
  static constexpr int kMaxLetters = 31;

  ArrangementWalk() = default;
  // False when there are more than kMaxLetters letters.
  bool Assign(std::string_view letters, bool shorter) {
    if (letters.size() > sizeof letters_) return false;
    wide_ = !text::IsAscii(letters);
    count_ = 0;
    const char* end = letters.data() + letters.size();
    for (const char* p = letters.data(); p < end; ++count_) {
      if (count_ == kMaxLetters) return false;
      const std::size_t n = text::CharLength(p, end);
      std::memcpy(chars_[count_], p, n);
      lengths_[count_] = static_cast<std::uint8_t>(n);
      p += n;
    }
    bytes_ = static_cast<int>(letters.size());
    letters.copy(letters_, letters.size());
    shorter_ = shorter;
    Rewind();
    return true;
  }
  // The letters, as given.
  std::string_view Letters() const { return {letters_, static_cast<std::size_t>(bytes_)}; }
  bool Shorter() const { return shorter_; }

  // Back to before the first word.
  void Rewind() {
    depth_ = 0;
    used_ = 0;
  }
  // Moves to the next word; false once there are none left.
  bool Next() {
    do {
      if (!Step()) return false;
    } while (!shorter_ && depth_ < count_);
    return true;
  }
  // The current word, valid until the next call of Next or Rewind.
  std::string_view Word() const {
    return {word_, wide_ ? ends_[depth_] : static_cast<std::size_t>(depth_)};
  }

 private:
  // One node further in the search's order: down to the first letter not yet
  // placed, or else on to the next unplaced letter at the deepest position
  // that has one.
  bool Step() {
    const std::uint32_t all = (std::uint32_t{1} << count_) - 1;
    if (depth_ < count_) {
      Place(depth_, __builtin_ctz(all & ~used_));
      ++depth_;
      return true;
    }
    while (depth_ > 0) {
      const int at = depth_ - 1;
      used_ &= ~(std::uint32_t{1} << chosen_[at]);
      const std::uint32_t later = all & ~used_ & ~((std::uint32_t{2} << chosen_[at]) - 1);
      if (later != 0) {
        Place(at, __builtin_ctz(later));
        return true;
      }
      --depth_;
    }
    return false;
  }
  void Place(int at, int letter) {
    chosen_[at] = static_cast<std::uint8_t>(letter);
    if (wide_) {
      std::memcpy(word_ + ends_[at], chars_[letter], 4);
      ends_[at + 1] = ends_[at] + lengths_[letter];
    } else {
      word_[at] = letters_[letter];
    }
    used_ |= std::uint32_t{1} << letter;
  }

  char letters_[kMaxLetters * 4] = {};
  char chars_[kMaxLetters][4] = {};
  std::uint8_t lengths_[kMaxLetters] = {};
  std::uint8_t ends_[kMaxLetters + 1] = {};  // where the word's character i ends
  char word_[kMaxLetters * 4 + 4] = {};
  int bytes_ = 0;
  bool wide_ = false;
  std::uint8_t chosen_[kMaxLetters] = {};
  int count_ = 0;
  int depth_ = 0;
  std::uint32_t used_ = 0;
  bool shorter_ = false;
};
