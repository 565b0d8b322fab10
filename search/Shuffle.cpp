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

}  // namespace

void frmMain::Shuffle(std::string_view Word, std::string_view Build) {
  // The letters' widths in bytes: all the same (1 for ASCII, 2 for Cyrillic
  // or Greek, ...) makes the letters themselves the word; else 0.
  int width = -1;
  std::size_t chars = 0;
  for (std::string_view part : {Build, Word}) {
    const char* end = part.data() + part.size();
    for (const char* p = part.data(); p < end; ++chars) {
      const auto n = static_cast<int>(text::CharLength(p, end));
      width = width < 0 || width == n ? n : 0;
      p += static_cast<std::size_t>(n);
    }
  }
  const int placed = static_cast<int>(text::CountChars(Build));
  const int count = static_cast<int>(chars);
  if (width > 0) {
    // Padded so that a word can be stored with one fixed-size copy.
    std::string letters(Build.size() + Word.size() + FoundList::kPad, '\0');
    Build.copy(letters.data(), Build.size());
    Word.copy(letters.data() + Build.size(), Word.size());
    switch (width) {
      case 1:
        if (blnRunning) ShuffleAt<1>(letters.data(), placed, count);
        return;
      case 2:
        if (blnRunning) ShuffleAt<2>(letters.data(), placed, count);
        return;
      case 3:
        if (blnRunning) ShuffleAt<3>(letters.data(), placed, count);
        return;
      default:
        if (blnRunning) ShuffleAt<4>(letters.data(), placed, count);
        return;
    }
  }
  if (count > WideLetters::kMax) return;  // more letters than any input box holds
  // Letters of one to four bytes: the arrangement is made of their numbers,
  // and the word of their bytes alongside.
  std::string letters;
  for (std::string_view part : {Build, Word}) {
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
  if (blnRunning) ShuffleAt<0>(letters.data(), placed, count);
}

// Writes the character letters[at] as the word's character at.
inline void frmMain::Place(const char* letters, int at) {
  const auto i = static_cast<unsigned char>(letters[at]);
  const std::uint32_t from = wide_.ends[at];
  std::memcpy(wide_.word + from, wide_.chars[i], 4);
  wide_.ends[at + 1] = from + wide_.lengths[i];
}

// The word made of the first `placed` letters.
template <int kWidth>
inline std::string_view frmMain::Placed(const char* letters, int placed) const {
  if constexpr (kWidth == 0) {
    return {wide_.word, wide_.ends[placed]};
  } else {
    return {letters, static_cast<std::size_t>(placed) * kWidth};
  }
}

// letters[0, placed) is the prefix built so far; letters[placed, count) are the
// letters still to place, in their original order. Returns with both as they were.
// A call once blnRunning is clear would return at once, so the callers look
// at it instead (no call is then cheaper than one that returns).
template <int kWidth>
void frmMain::ShuffleAt(char* letters, int placed, int count) {
  // The caller has just chosen the last letter of the prefix.
  if constexpr (kWidth == 0) {
    if (placed > 0) Place(letters, placed - 1);
  }
  if (blnShort && placed > 0) {
    ++lngAttempts;
    Found<true>(Placed<kWidth>(letters, placed));
  }
  const int remaining = count - placed;
  if (remaining == 1) {
    if constexpr (kWidth == 0) Place(letters, count - 1);
    ++lngAttempts;
    Found<true>(Placed<kWidth>(letters, count));
    host_.DoEvents();
  } else if (remaining == 2) {
    // The last two letters, both orders, without two more calls.
    ShuffleLast<kWidth>(letters, count);
    SwapLetters<kWidth>(letters, count - 2, count - 1);
    ShuffleLast<kWidth>(letters, count);
    SwapLetters<kWidth>(letters, count - 2, count - 1);
  } else {
    // With the rest in order r0 r1 r2 ..., choosing r(k+1) after r(k) is one
    // swap: r(k) r0 .. r(k-1) r(k+1) ... becomes r(k+1) r0 .. r(k) r(k+2) ...
    for (int k = 0; k < remaining; ++k) {
      if (k > 0) SwapLetters<kWidth>(letters, placed, placed + k);
      if (blnRunning) ShuffleAt<kWidth>(letters, placed + 1, count);
    }
    if (remaining > 1) RotateLeft<kWidth>(letters, placed, count);
  }
  if (lngAttempts % 10 == 0 && blnRunning) StatsUpdate();
}

// One call with a single letter left to place: the same steps as ShuffleAt.
template <int kWidth>
inline void frmMain::ShuffleLast(char* letters, int count) {
  if (!blnRunning) return;
  if constexpr (kWidth == 0) {
    // The last two characters go after the prefix in one move: half of all
    // the words are made here.
    const auto a = static_cast<unsigned char>(letters[count - 2]);
    const auto b = static_cast<unsigned char>(letters[count - 1]);
    const std::uint32_t prefix = wide_.ends[count - 2];
    std::memcpy(wide_.word + prefix, wide_.pairs[a][b], 8);
    const std::size_t middle = prefix + wide_.lengths[a];
    if (blnShort) {
      ++lngAttempts;
      Found<true>({wide_.word, middle});
    }
    ++lngAttempts;
    Found<true>({wide_.word, middle + wide_.lengths[b]});
  } else {
    if (blnShort) {
      ++lngAttempts;
      Found<true>(Placed<kWidth>(letters, count - 1));
    }
    ++lngAttempts;
    Found<true>(Placed<kWidth>(letters, count));
  }
  host_.DoEvents();
  if (lngAttempts % 10 == 0 && blnRunning) StatsUpdate();
}
