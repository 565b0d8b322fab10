#include <algorithm>
#include <utility>

#include "search/frmMain.h"

// The arrangements come depth first, in order of letter position: the prefix
// takes each remaining letter in turn and the rest are arranged after it. Each
// call of the recursion is one call of the classic string-copying procedure,
// with the same reports, counter steps, pump calls and progress refreshes, but
// the letters are rearranged in place in one small buffer.

void frmMain::Shuffle(std::string_view Word, std::string_view Build) {
  std::string letters;
  letters.reserve(Build.size() + Word.size());
  letters.append(Build).append(Word);
  ShuffleAt(letters.data(), static_cast<int>(Build.size()), static_cast<int>(letters.size()));
}

// letters[0, placed) is the prefix built so far; letters[placed, count) are the
// letters still to place, in their original order. Returns with both as they were.
void frmMain::ShuffleAt(char* letters, int placed, int count) {
  if (!blnRunning) return;
  if (blnShort && placed > 0) {
    ++lngAttempts;
    FoundWord({letters, static_cast<std::size_t>(placed)});
  }
  const int remaining = count - placed;
  if (remaining == 1) {
    ++lngAttempts;
    FoundWord({letters, static_cast<std::size_t>(count)});
    host_.DoEvents();
  } else {
    // With the rest in order r0 r1 r2 ..., choosing r(k+1) after r(k) is one
    // swap: r(k) r0 .. r(k-1) r(k+1) ... becomes r(k+1) r0 .. r(k) r(k+2) ...
    for (int k = 0; k < remaining; ++k) {
      if (k > 0) std::swap(letters[placed], letters[placed + k]);
      ShuffleAt(letters, placed + 1, count);
    }
    if (remaining > 1) std::rotate(letters + placed, letters + placed + 1, letters + count);
  }
  if (lngAttempts % 10 == 0 && blnRunning) StatsUpdate();
}
