#include <cstring>
#include <string>
#include <utility>

#include "text/Unicode.h"

#include "search/frmMain.h"

// The arrangements come depth first, in order of letter position: the prefix
// takes each remaining letter in turn and the rest are arranged after it. Each
// call of the recursion is one call of the classic string-copying procedure,
// with the same reports, counter steps, pump calls and progress refreshes, but
// the letters are rearranged in place in one small buffer.

namespace {

// Moves letters[from] to the end of [from, to), keeping the others in order.
inline void RotateLeft(char* letters, int from, int to) {
  const char first = letters[from];
  for (int i = from; i + 1 < to; ++i) letters[i] = letters[i + 1];
  letters[to - 1] = first;
}

}  // namespace

void frmMain::Shuffle(std::string_view Word, std::string_view Build) {
  if (text::IsAscii(Word) && text::IsAscii(Build)) {
    // Padded so that a word can be stored with one fixed-size copy.
    std::string letters(Build.size() + Word.size() + FoundList::kPad, '\0');
    Build.copy(letters.data(), Build.size());
    Word.copy(letters.data() + Build.size(), Word.size());
    ShuffleAt<false>(letters.data(), static_cast<int>(Build.size()),
                     static_cast<int>(Build.size() + Word.size()));
    return;
  }
  // Letters past ASCII take one to four bytes each: the arrangement is made of
  // their numbers, and the word of their bytes alongside.
  std::string letters;
  auto split = [&](std::string_view part) {
    const char* end = part.data() + part.size();
    for (const char* p = part.data(); p < end;) {
      const std::size_t n = text::CharLength(p, end);
      const auto i = static_cast<int>(letters.size());
      if (i == WideLetters::kMax) return false;
      std::memcpy(wide_.chars[i], p, n);
      wide_.lengths[i] = static_cast<std::uint8_t>(n);
      letters.push_back(static_cast<char>(i));
      p += n;
    }
    return true;
  };
  if (!split(Build) || !split(Word)) return;  // more letters than any input box holds
  const int placed = static_cast<int>(text::CountChars(Build));
  for (int i = 0; i < placed; ++i) Place(letters.data(), i);
  ShuffleAt<true>(letters.data(), placed, static_cast<int>(letters.size()));
}

// Writes the character letters[at] as the word's character at.
inline void frmMain::Place(const char* letters, int at) {
  const auto i = static_cast<unsigned char>(letters[at]);
  const std::uint32_t from = wide_.ends[at];
  std::memcpy(wide_.word + from, wide_.chars[i], 4);
  wide_.ends[at + 1] = from + wide_.lengths[i];
}

// The word made of the first `placed` letters.
template <bool kWide>
inline std::string_view frmMain::Placed(const char* letters, int placed) const {
  if constexpr (kWide) {
    return {wide_.word, wide_.ends[placed]};
  } else {
    return {letters, static_cast<std::size_t>(placed)};
  }
}

// letters[0, placed) is the prefix built so far; letters[placed, count) are the
// letters still to place, in their original order. Returns with both as they were.
template <bool kWide>
void frmMain::ShuffleAt(char* letters, int placed, int count) {
  if (!blnRunning) return;
  // The caller has just chosen the last letter of the prefix.
  if constexpr (kWide) {
    if (placed > 0) Place(letters, placed - 1);
  }
  if (blnShort && placed > 0) {
    ++lngAttempts;
    Found<true>(Placed<kWide>(letters, placed));
  }
  const int remaining = count - placed;
  if (remaining == 1) {
    if constexpr (kWide) Place(letters, count - 1);
    ++lngAttempts;
    Found<true>(Placed<kWide>(letters, count));
    host_.DoEvents();
  } else if (remaining == 2) {
    // The last two letters, both orders, without two more calls.
    ShuffleLast<kWide>(letters, count);
    std::swap(letters[count - 2], letters[count - 1]);
    ShuffleLast<kWide>(letters, count);
    std::swap(letters[count - 2], letters[count - 1]);
  } else {
    // With the rest in order r0 r1 r2 ..., choosing r(k+1) after r(k) is one
    // swap: r(k) r0 .. r(k-1) r(k+1) ... becomes r(k+1) r0 .. r(k) r(k+2) ...
    for (int k = 0; k < remaining; ++k) {
      if (k > 0) std::swap(letters[placed], letters[placed + k]);
      ShuffleAt<kWide>(letters, placed + 1, count);
    }
    if (remaining > 1) RotateLeft(letters, placed, count);
  }
  if (lngAttempts % 10 == 0 && blnRunning) StatsUpdate();
}

// One call with a single letter left to place: the same steps as ShuffleAt.
template <bool kWide>
inline void frmMain::ShuffleLast(char* letters, int count) {
  if (!blnRunning) return;
  if constexpr (kWide) Place(letters, count - 2);
  if (blnShort) {
    ++lngAttempts;
    Found<true>(Placed<kWide>(letters, count - 1));
  }
  if constexpr (kWide) Place(letters, count - 1);
  ++lngAttempts;
  Found<true>(Placed<kWide>(letters, count));
  host_.DoEvents();
  if (lngAttempts % 10 == 0 && blnRunning) StatsUpdate();
}
