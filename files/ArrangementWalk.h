#pragma once

#include <cstdint>
#include <string_view>

// ArrangementWalk: walks, one at a time, the words that an arrangement search of
// some letters reports, in the order it reports them.
//
// The search places each remaining letter in turn at the next position, in
// the letters' own order, and arranges the rest after it; it reports every
// complete arrangement and, with shorter words, every prefix on the way, a
// prefix before the longer words that start with it. Repeated letters give
// repeated words, as they do in the search. The words follow from the letters
// and that one option, so a list of them can be read back without being
// stored. It keeps no list and does not search a dictionary.
class ArrangementWalk {
 public:
  // More letters than this never reach a search: the input box holds ten.
  static constexpr int kMaxLetters = 31;

  ArrangementWalk() = default;
  // False when there are more than kMaxLetters letters.
  bool Assign(std::string_view letters, bool shorter) {
    if (letters.size() > kMaxLetters) return false;
    count_ = static_cast<int>(letters.size());
    letters.copy(letters_, letters.size());
    shorter_ = shorter;
    Rewind();
    return true;
  }
  std::string_view Letters() const { return {letters_, static_cast<std::size_t>(count_)}; }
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
  std::string_view Word() const { return {word_, static_cast<std::size_t>(depth_)}; }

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
    word_[at] = letters_[letter];
    used_ |= std::uint32_t{1} << letter;
  }

  char letters_[kMaxLetters] = {};
  char word_[kMaxLetters] = {};
  std::uint8_t chosen_[kMaxLetters] = {};
  int count_ = 0;
  int depth_ = 0;
  std::uint32_t used_ = 0;
  bool shorter_ = false;
};
