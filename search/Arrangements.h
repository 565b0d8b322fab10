#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "text/Unicode.h"

// The order of an arrangement search, in one place: Shuffle reports the words
// as they come, and a found list that only counted them (FoundList::Arrange)
// makes them again, in the same order, when they are saved or read.
//
// The words come depth first, in order of letter position: after the prefix
// built so far, each remaining letter in turn, in the letters' own order,
// goes to the next position and the rest are arranged after it. With shorter
// words on, each call reports its prefix when it begins, so a word comes
// before the longer words that start with it; a call with one letter left
// reports the complete word. Repeated letters give repeated words. A letter
// is a character: one past ASCII is placed whole, with all its bytes.
//
// Each call of the recursion is one call of the classic string-copying
// procedure, with the same reports in the same order, but the letters are
// rearranged in place in one small buffer, and the last two letters are
// placed both ways without two more calls. What a report does, when to stop
// and whether shorter words are on come from a visitor, inlined into the
// recursion and passed down it by value, so that it stays in a register
// (make it a small handle on the state it changes):
//
//   bool Running();                // false once the search is stopped
//   bool Shorter();                // read when each call begins
//   void Report(std::string_view); // the word, with kArrangementPad readable
//                                  //   bytes after it
//   void Complete();               // after each word that places every letter
//   void CallEnd();                // when each call ends
//
// It keeps no list and serves no events: the visitor does.

// Letters, the prefix's included, that one search can place. The input box
// holds ten.
inline constexpr int kMaxArrangedLetters = 32;
// Readable bytes after every word reported.
inline constexpr std::size_t kArrangementPad = 16;

namespace arrangements {

// Letter i of letters of kWidth bytes (1 for a letter of letters of different
// widths, which is its number).
template <int kWidth>
constexpr std::size_t kUnit = kWidth == 0 ? 1 : static_cast<std::size_t>(kWidth);

template <int kWidth>
inline void SwapLetters(char* letters, int i, int j) {
  constexpr std::size_t n = kUnit<kWidth>;
  if constexpr (n == 1) {
    std::swap(letters[i], letters[j]);
    return;
  }
  char a[n], b[n];
  std::memcpy(a, letters + i * n, n);
  std::memcpy(b, letters + j * n, n);
  std::memcpy(letters + i * n, b, n);
  std::memcpy(letters + j * n, a, n);
}

// Moves letter `from` to the end of [from, to), keeping the others in order.
template <int kWidth>
inline void RotateLeft(char* letters, int from, int to) {
  constexpr std::size_t n = kUnit<kWidth>;
  char first[n];
  std::memcpy(first, letters + from * n, n);
  // A letter at a time: a handful of letters is fewer steps than a call.
  for (int i = from; i + 1 < to; ++i) std::memcpy(letters + i * n, letters + (i + 1) * n, n);
  std::memcpy(letters + (to - 1) * n, first, n);
}

// Letters of one to four bytes each: the arrangement is made of their
// numbers, and the word of their bytes, written a character at a time as
// the search places it, so that a word is reported without being put
// together.
struct WideLetters {
  char chars[kMaxArrangedLetters][4] = {};
  std::uint8_t lengths[kMaxArrangedLetters] = {};
  std::uint32_t ends[kMaxArrangedLetters + 1] = {};  // where the word's character i ends
  // Characters i and j one after the other, for the last two places.
  char pairs[kMaxArrangedLetters][kMaxArrangedLetters][8] = {};
  char word[kMaxArrangedLetters * 4 + 8 + kArrangementPad] = {};
};

template <typename Visitor>
class Search {
 public:
  // Reports the words of `word` placed after `build`; false, reporting
  // nothing, for more than kMaxArrangedLetters letters.
  bool Run(std::string_view word, std::string_view build, Visitor v) {
    // The letters' widths in bytes: all the same (1 for ASCII, 2 for
    // Cyrillic or Greek, ...) makes the letters themselves the word; else 0.
    int width = -1;
    int count = 0;
    for (std::string_view part : {build, word}) {
      const char* end = part.data() + part.size();
      for (const char* p = part.data(); p < end; ++count) {
        const auto n = static_cast<int>(text::CharLength(p, end));
        width = width < 0 || width == n ? n : 0;
        p += static_cast<std::size_t>(n);
      }
    }
    if (count > kMaxArrangedLetters) return false;
    const int placed = static_cast<int>(text::CountChars(build));
    if (width > 0) {
      // Padded so that a word can be stored with one fixed-size copy.
      std::string letters(build.size() + word.size() + kArrangementPad, '\0');
      build.copy(letters.data(), build.size());
      word.copy(letters.data() + build.size(), word.size());
      if (!v.Running()) return true;
      switch (width) {
        case 1:
          At<1>(v, letters.data(), placed, count);
          break;
        case 2:
          At<2>(v, letters.data(), placed, count);
          break;
        case 3:
          At<3>(v, letters.data(), placed, count);
          break;
        default:
          At<4>(v, letters.data(), placed, count);
          break;
      }
      return true;
    }
    std::string letters;
    for (std::string_view part : {build, word}) {
      const char* end = part.data() + part.size();
      for (const char* p = part.data(); p < end;) {
        const std::size_t n = text::CharLength(p, end);
        const auto i = letters.size();
        std::memcpy(wide_.chars[i], p, n);
        wide_.lengths[i] = static_cast<std::uint8_t>(n);
        letters.push_back(static_cast<char>(i));
        p += n;
      }
    }
    for (std::size_t i = 0; i < letters.size(); ++i) {
      for (std::size_t j = 0; j < letters.size(); ++j) {
        std::memcpy(wide_.pairs[i][j], wide_.chars[i], 4);
        std::memcpy(wide_.pairs[i][j] + wide_.lengths[i], wide_.chars[j], 4);
      }
    }
    for (int i = 0; i < placed; ++i) Place(letters.data(), i);
    if (v.Running()) At<0>(v, letters.data(), placed, count);
    return true;
  }

 private:
  // Writes the character letters[at] as the word's character at.
  [[gnu::always_inline]] void Place(const char* letters, int at) {
    const auto i = static_cast<unsigned char>(letters[at]);
    const std::uint32_t from = wide_.ends[at];
    std::memcpy(wide_.word + from, wide_.chars[i], 4);
    wide_.ends[at + 1] = from + wide_.lengths[i];
  }

  // The word made of the first `placed` letters.
  template <int kWidth>
  std::string_view Placed(const char* letters, int placed) const {
    if constexpr (kWidth == 0) {
      return {wide_.word, wide_.ends[placed]};
    } else {
      return {letters, static_cast<std::size_t>(placed) * kWidth};
    }
  }

  // letters[0, placed) is the prefix built so far; letters[placed, count)
  // are the letters still to place, in their original order. Returns with
  // both as they were. A call once the search is stopped would return at
  // once, so the callers look at Running() instead (no call is then cheaper
  // than one that returns).
  template <int kWidth>
  void At(Visitor v, char* letters, int placed, int count) {
    // The caller has just chosen the last letter of the prefix.
    if constexpr (kWidth == 0) {
      if (placed > 0) Place(letters, placed - 1);
    }
    if (v.Shorter() && placed > 0) v.Report(Placed<kWidth>(letters, placed));
    const int remaining = count - placed;
    if (remaining == 1) {
      if constexpr (kWidth == 0) Place(letters, count - 1);
      v.Report(Placed<kWidth>(letters, count));
      v.Complete();
    } else if (remaining == 2) {
      // The last two letters, both orders, without two more calls.
      Last<kWidth>(v, letters, count);
      SwapLetters<kWidth>(letters, count - 2, count - 1);
      Last<kWidth>(v, letters, count);
      SwapLetters<kWidth>(letters, count - 2, count - 1);
    } else {
      // With the rest in order r0 r1 r2 ..., choosing r(k+1) after r(k) is
      // one swap: r(k) r0 .. r(k-1) r(k+1) ... becomes r(k+1) r0 .. r(k) r(k+2) ...
      for (int k = 0; k < remaining; ++k) {
        if (k > 0) SwapLetters<kWidth>(letters, placed, placed + k);
        if (v.Running()) At<kWidth>(v, letters, placed + 1, count);
      }
      if (remaining > 1) RotateLeft<kWidth>(letters, placed, count);
    }
    v.CallEnd();
  }

  // One call with a single letter left to place: the same steps as At.
  template <int kWidth>
  [[gnu::always_inline]] void Last(Visitor v, char* letters, int count) {
    if (!v.Running()) return;
    if constexpr (kWidth == 0) {
      // The last two characters go after the prefix in one move: half of
      // all the words are made here.
      const auto a = static_cast<unsigned char>(letters[count - 2]);
      const auto b = static_cast<unsigned char>(letters[count - 1]);
      const std::uint32_t prefix = wide_.ends[count - 2];
      std::memcpy(wide_.word + prefix, wide_.pairs[a][b], 8);
      const std::size_t middle = prefix + wide_.lengths[a];
      if (v.Shorter()) v.Report({wide_.word, middle});
      v.Report({wide_.word, middle + wide_.lengths[b]});
    } else {
      if (v.Shorter()) v.Report(Placed<kWidth>(letters, count - 1));
      v.Report(Placed<kWidth>(letters, count));
    }
    v.Complete();
    v.CallEnd();
  }

  WideLetters wide_;
};

}  // namespace arrangements

// Reports the words of an arrangement search of `word` placed after the
// prefix `build` to `visitor`, in the search's order. False, reporting
// nothing, for more than kMaxArrangedLetters letters in all.
template <typename Visitor>
bool ArrangeLetters(std::string_view word, std::string_view build, Visitor visitor) {
  arrangements::Search<Visitor> search;
  return search.Run(word, build, visitor);
}
