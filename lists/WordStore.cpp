#include "lists/WordStore.h"

#include <new>

namespace {

// Room for at least `n` elements in `buffer`; from 256 KB on, a whole number
// of 2 MB huge pages, so that every page of it can be a huge one.
template <typename T>
void ReserveWhole(PageBuffer<T>& buffer, std::size_t n) {
  std::size_t bytes = n * sizeof(T);
  if (bytes >= kHugePage / 8) bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  buffer.Reserve(bytes / sizeof(T));
}

}  // namespace

void WordStore::Reserve(std::uint64_t fileBytes) {
  // Room for a word every eight bytes, as word lists' lines average nine
  // bytes or more; a list of shorter lines grows once or twice (Grow moves
  // the pages, it copies nothing). More room would span huge pages that are
  // never written, and those count against the free 2 MB blocks that decide
  // whether a mapping gets huge pages at all (PageBuffer).
  std::uint64_t words = fileBytes / 8 + 1;
  if (words > static_cast<std::uint64_t>(kMaxWords)) words = kMaxWords;
  const std::uint64_t most = fileBytes < kMaxChars ? fileBytes : kMaxChars;
  try {
    ReserveWhole(chars, static_cast<std::size_t>(most) + kCopy);
    ReserveWhole(ends, static_cast<std::size_t>(words) + 1);
    ReserveWhole(keys, static_cast<std::size_t>(words) + 1);
  } catch (const std::bad_alloc&) {
    // The system would not promise that much at once: grow while reading
    // instead (whichever buffers did get their room keep it).
  }
  SetLimits();
}

void WordStore::TouchAhead(std::uint64_t consumed, std::uint64_t size) {
  const auto count = static_cast<std::size_t>(count_);
  if (count < lastTouch_ + kTouchSpacing) return;
  // The words still to come, judged by the bytes a word has taken so far.
  const double wordsLeft = consumed == 0 || size <= consumed
                               ? 0.0
                               : static_cast<double>(size - consumed) * static_cast<double>(count) /
                                     static_cast<double>(consumed);
  struct Buffer {
    char* data;
    std::size_t used, capacity;
    double perWord;
  };
  const Buffer buffers[3] = {
      {chars.data(), charsUsed_ + kCopy, chars.capacity(),
       static_cast<double>(charsUsed_) / static_cast<double>(count)},
      {reinterpret_cast<char*>(ends.data()), (count + 1) * sizeof(std::uint32_t),
       ends.capacity() * sizeof(std::uint32_t), sizeof(std::uint32_t)},
      {reinterpret_cast<char*>(keys.data()), count * sizeof(wordkey::Key32),
       keys.capacity() * sizeof(wordkey::Key32), sizeof(wordkey::Key32)},
  };
  std::size_t soonest = 3;
  double soonestWords = static_cast<double>(kTouchLead);
  std::size_t soonestAt = 0;
  for (std::size_t b = 0; b < 3; ++b) {
    const Buffer& x = buffers[b];
    const std::size_t next =
        std::max(touched_[b], (x.used + kHugePage - 1) / kHugePage * kHugePage);
    if (next + kHugePage > x.capacity || x.perWord <= 0) continue;
    const double words = static_cast<double>(next - x.used) / x.perWord;
    if (words < soonestWords && words < 0.9 * wordsLeft) {
      soonest = b;
      soonestWords = words;
      soonestAt = next;
    }
  }
  if (soonest == 3) return;
  static_cast<volatile char*>(buffers[soonest].data)[soonestAt] = 0;
  touched_[soonest] = soonestAt + kHugePage;
  lastTouch_ = count;
}

bool WordStore::MakeRoom(bool keep, std::size_t length, std::size_t room) {
  if (keep && (count_ == kMaxWords || charsUsed_ + length > kMaxChars)) return false;
  Grow(room);
  return true;
}

void WordStore::SetLimits() {
  charLimit_ = chars.capacity();
  // Room for the word's key and for the end after it; kMaxWords words at most.
  const std::size_t words = WordRoom() < 2 ? 0 : WordRoom() - 1;
  wordLimit_ = static_cast<std::int32_t>(std::min<std::size_t>(words, kMaxWords));
  if (charLimit_ > kMaxChars) charLimit_ = kMaxChars;
}

void WordStore::Grow(std::size_t length) {
  const std::size_t words = static_cast<std::size_t>(count_) + 2;
  if (words > WordRoom()) {
    const std::size_t room = std::max({words, WordRoom() * 2, std::size_t{4096}});
    ReserveWhole(ends, room);
    ReserveWhole(keys, room);
  }
  const std::size_t most = charsUsed_ + length;
  if (most > chars.capacity()) {
    ReserveWhole(chars, std::max({most, chars.capacity() * 2, std::size_t{65536}}));
  }
  SetLimits();
}

void WordStore::Trim() {
  const auto count = static_cast<std::size_t>(count_);
  ends.Resize(count + 1);
  ends[0] = 0;
  chars.Resize(charsUsed_);
  keys.Resize(count);
}

void WordStore::Forget() {
  charsUsed_ = 0;
  count_ = 0;
}

void WordStore::Release() {
  chars.Release();
  ends.Release();
  keys.Release();
  Forget();
  SetLimits();
  touched_.fill(0);
  lastTouch_ = 0;
}
