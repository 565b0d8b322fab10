#include <utility>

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
  // Padded so that a word can be stored with one fixed-size copy.
  std::string letters(Build.size() + Word.size() + FoundList::kPad, '\0');
  Build.copy(letters.data(), Build.size());
  Word.copy(letters.data() + Build.size(), Word.size());
  ShuffleAt(letters.data(), static_cast<int>(Build.size()),
            static_cast<int>(Build.size() + Word.size()));
}

// letters[0, placed) is the prefix built so far; letters[placed, count) are the
// letters still to place, in their original order. Returns with both as they were.
void frmMain::ShuffleAt(char* letters, int placed, int count) {
  if (!blnRunning) return;
  if (blnShort && placed > 0) {
    ++lngAttempts;
    Found<true>({letters, static_cast<std::size_t>(placed)});
  }
  const int remaining = count - placed;
  if (remaining == 1) {
    ++lngAttempts;
    Found<true>({letters, static_cast<std::size_t>(count)});
    host_.DoEvents();
  } else if (remaining == 2) {
    // The last two letters, both orders, without two more calls.
    ShuffleLast(letters, count);
    std::swap(letters[count - 2], letters[count - 1]);
    ShuffleLast(letters, count);
    std::swap(letters[count - 2], letters[count - 1]);
  } else {
    // With the rest in order r0 r1 r2 ..., choosing r(k+1) after r(k) is one
    // swap: r(k) r0 .. r(k-1) r(k+1) ... becomes r(k+1) r0 .. r(k) r(k+2) ...
    for (int k = 0; k < remaining; ++k) {
      if (k > 0) std::swap(letters[placed], letters[placed + k]);
      ShuffleAt(letters, placed + 1, count);
    }
    if (remaining > 1) RotateLeft(letters, placed, count);
  }
  if (lngAttempts % 10 == 0 && blnRunning) StatsUpdate();
}

// One call with a single letter left to place: the same steps as ShuffleAt.
inline void frmMain::ShuffleLast(char* letters, int count) {
  if (!blnRunning) return;
  if (blnShort) {
    ++lngAttempts;
    Found<true>({letters, static_cast<std::size_t>(count - 1)});
  }
  ++lngAttempts;
  Found<true>({letters, static_cast<std::size_t>(count)});
  host_.DoEvents();
  if (lngAttempts % 10 == 0 && blnRunning) StatsUpdate();
}
