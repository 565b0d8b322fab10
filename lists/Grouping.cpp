#include "lists/Grouping.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

#include "lists/WordRule.h"
#include "text/Unicode.h"

namespace {

// The pages of a few fresh buffers, faulted in one at a time (a write to each
// page's first byte), in buffer order.
class PageFaults {
 public:
  struct Buffer {
    char* start;
    std::size_t bytes;
  };
  explicit PageFaults(const std::array<Buffer, 3>& buffers) : buffers_(buffers) {
    for (const Buffer& b : buffers_) pages_ += PagesOf(b.bytes);
  }
  // Faults in the next page when fewer than `done` / `total` of them are.
  void KeepPace(std::size_t done, std::size_t total) {
    if (faulted_ < pages_ && faulted_ * total <= done * pages_) Next();
  }
  // Faults in every page not faulted in yet.
  void Rest() {
    while (faulted_ < pages_) Next();
  }

 private:
  static std::size_t PagesOf(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage; }
  void Next() {
    std::size_t page = faulted_++;
    for (const Buffer& b : buffers_) {
      const std::size_t n = PagesOf(b.bytes);
      if (page < n) {
        static_cast<volatile char*>(b.start)[page * kHugePage] = 0;
        return;
      }
      page -= n;
    }
  }

  std::array<Buffer, 3> buffers_;
  std::size_t pages_ = 0;
  std::size_t faulted_ = 0;
};

// Each slice's first word, by the first-letter index of `d`; and, from each
// slice's count of characters in `chars`, its first character, in its place.
std::vector<std::size_t> SliceStarts(const Dictionary& d, std::vector<std::size_t>& chars) {
  std::vector<std::size_t> words(chars.size());
  std::size_t total = 0;
  for (std::size_t c = 0; c < words.size(); ++c) {
    words[c] = static_cast<std::size_t>(c < 26 ? d.index[c] : d.wide[c - 26].first);
    const std::size_t letterChars = chars[c];
    chars[c] = total;
    total += letterChars;
  }
  return words;
}

}  // namespace

void Grouping::Forget() {
  slotOf_.fill(kNotSeen);
  slotOfWide_.clear();
  wideLetters_.clear();
  perSlot_.assign(kFirstWide, 0);
  inOrder_ = true;
  asciiInOrder_ = true;
  lastFirst_ = 0;
  lastAscii_ = 0;
  firstWideAt_ = -1;
}

unsigned Grouping::NewSlot(char32_t c) {
  if (c >= kTable) {
    const auto seen = slotOfWide_.find(c);
    if (seen != slotOfWide_.end()) return seen->second;
  }
  unsigned slot = 0;
  if (!IsWordStart(c)) {
    slot = 0;
  } else if (c >= 'a' && c <= 'z') {
    slot = 1 + (c - 'a');
  } else {
    slot = kFirstWide + static_cast<unsigned>(wideLetters_.size());
    wideLetters_.push_back(c);
    perSlot_.push_back(0);
  }
  if (c < kTable) {
    slotOf_[c] = static_cast<std::uint16_t>(slot);
  } else {
    slotOfWide_.emplace(c, slot);
  }
  return slot;
}

std::vector<std::size_t> Grouping::Places() const {
  // a to z keep their order; the letters past z follow in code point order.
  std::vector<std::size_t> byLetter(wideLetters_.size());
  for (std::size_t i = 0; i < byLetter.size(); ++i) byLetter[i] = i;
  std::sort(byLetter.begin(), byLetter.end(),
            [&](std::size_t a, std::size_t b) { return wideLetters_[a] < wideLetters_[b]; });
  std::vector<std::size_t> places(kFirstWide + wideLetters_.size());
  for (std::size_t c = 0; c < 26; ++c) places[1 + c] = c;
  for (std::size_t rank = 0; rank < byLetter.size(); ++rank) {
    places[kFirstWide + byLetter[rank]] = 26 + rank;
  }
  return places;
}

Dictionary Grouping::Finish(WordStore& store, const std::function<void()>& serve) {
  Dictionary d;
  d.notWords = perSlot_[0];
  std::int32_t start = 0;
  for (std::size_t c = 0; c < 26; ++c) {
    d.index[c] = start;
    start += perSlot_[1 + c];
  }
  d.index[26] = start;
  const std::vector<std::size_t> places = Places();
  d.wide.resize(wideLetters_.size());
  for (std::size_t i = 0; i < wideLetters_.size(); ++i) {
    d.wide[places[kFirstWide + i] - 26] = {wideLetters_[i], 0, perSlot_[kFirstWide + i]};
  }
  for (LetterRange& r : d.wide) {
    r.first = start;
    start += r.end;
    r.end = start;
  }

  store.Trim();
  // The words of a to z grouped, but the words past z among them or not
  // grouped themselves (a list sorted the way its language sorts, é among
  // the e's): moving the words past z after the others, grouped, is all the
  // grouping needed.
  if (asciiInOrder_ && !inOrder_) PutWideLast(store);
  if (asciiInOrder_) {
    store.ends.ShrinkToFit();
    store.chars.ShrinkToFit();
    store.keys.ShrinkToFit();
    d.words = WordList(std::move(store.ends), std::move(store.chars));
    d.keys = std::move(store.keys);
  } else {
    Regroup(store, d, serve);
  }
  return d;
}

// The words past z of a load in file order, each with its key and where it
// ends: no more than their own bytes and eight a word, so that a list whose
// words are all past z (Hebrew, Greek) needs about its size once more at the
// most while it is grouped, not a sorted copy of it besides.
struct Grouping::WideAside {
  PageBuffer<char> chars;
  PageBuffer<std::uint32_t> ends;
  PageBuffer<wordkey::Key32> keys;
  std::size_t words = 0;
};

void Grouping::PutWideLast(WordStore& store) {
  std::size_t toChar = 0;
  std::size_t toWord = 0;
  const WideAside aside = SetWideAside(store, toChar, toWord);
  PlaceWide(store, aside, toChar, toWord);
}

Grouping::WideAside Grouping::SetWideAside(WordStore& store, std::size_t& toChar,
                                           std::size_t& toWord) {
  // The words past z go aside, the others close up in place (moved to the
  // front, so no fresh memory is touched). The offsets are rewritten just
  // behind where they are read.
  const auto count = static_cast<std::size_t>(store.Count());
  const auto firstWide = static_cast<std::size_t>(firstWideAt_);
  std::size_t wideWords = 0;
  for (std::size_t slot = kFirstWide; slot < perSlot_.size(); ++slot) {
    wideWords += static_cast<std::size_t>(perSlot_[slot]);
  }
  WideAside aside;
  aside.chars.Resize(store.CharCount() - store.ends[firstWide]);
  aside.ends.Resize(wideWords);
  aside.keys.Resize(wideWords);
  std::size_t asideAt = 0;
  toChar = store.ends[firstWide];
  toWord = firstWide;
  std::size_t from = toChar;
  for (std::size_t i = firstWide; i < count; ++i) {
    const std::size_t end = store.ends[i + 1];
    const std::size_t length = end - from;
    if (static_cast<unsigned char>(store.chars[from]) >= 0x80) {
      std::memcpy(aside.chars.data() + asideAt, store.chars.data() + from, length);
      asideAt += length;
      aside.keys[aside.words] = store.keys[i];
      aside.ends[aside.words++] = static_cast<std::uint32_t>(asideAt);
    } else {
      std::memmove(store.chars.data() + toChar, store.chars.data() + from, length);
      store.keys[toWord] = store.keys[i];
      toChar += length;
      store.ends[++toWord] = static_cast<std::uint32_t>(toChar);
    }
    from = end;
  }
  return aside;
}

void Grouping::PlaceWide(WordStore& store, const WideAside& aside, std::size_t toChar,
                         std::size_t toWord) {
  // Each letter's words go to its slice, in file order; the slices follow one
  // another in the letters' code point order (Places), their sizes counted
  // first.
  const std::vector<std::size_t> places = Places();
  auto rankOf = [&](std::size_t begin, std::size_t end) {
    std::size_t n;
    return places[SlotOf(text::NextChar(aside.chars.data() + begin, aside.chars.data() + end, n))] -
           26;
  };
  std::vector<std::size_t> nextChar(wideLetters_.size());
  std::vector<std::size_t> nextWord(wideLetters_.size());
  for (std::size_t w = 0, begin = 0; w < aside.words; begin = aside.ends[w++]) {
    const std::size_t rank = rankOf(begin, aside.ends[w]);
    nextChar[rank] += aside.ends[w] - begin;
    ++nextWord[rank];
  }
  for (std::size_t rank = 0; rank < wideLetters_.size(); ++rank) {
    toChar += std::exchange(nextChar[rank], toChar);
    toWord += std::exchange(nextWord[rank], toWord);
  }
  for (std::size_t w = 0, begin = 0; w < aside.words; begin = aside.ends[w++]) {
    const std::size_t rank = rankOf(begin, aside.ends[w]);
    const std::size_t length = aside.ends[w] - begin;
    std::memcpy(store.chars.data() + nextChar[rank], aside.chars.data() + begin, length);
    nextChar[rank] += length;
    store.keys[nextWord[rank]] = aside.keys[w];
    store.ends[++nextWord[rank]] = static_cast<std::uint32_t>(nextChar[rank]);
  }
}

void Grouping::Regroup(WordStore& store, Dictionary& d, const std::function<void()>& serve) {
  // Every word's place follows from the counts: the words of a letter go to
  // its slice, in file order. Reading the words in file order and writing the
  // slices front to back keeps every access sequential.
  const auto count = static_cast<std::size_t>(store.Count());
  const std::vector<std::size_t> places = Places();
  // The slice of word i: a to z by their first byte, any other letter by its slot.
  auto sliceOf = [&](std::size_t i) {
    const char* word = store.chars.data() + store.ends[i];
    const auto b = static_cast<unsigned char>(*word);
    if (b < 0x80) return static_cast<std::size_t>(b - 'a');
    const std::size_t n = text::CharLength(word, store.chars.data() + store.ends[i + 1]);
    return places[SlotOf(text::Decode(word, n))];
  };
  PageBuffer<char> grouped;
  PageBuffer<std::uint32_t> ends;
  grouped.Resize(store.CharCount());
  ends.Resize(count + 1);
  d.keys.Resize(count);

  // The counting pass faults in the new buffers' pages one at a time between rounds of events:
  // writing 26 slices at once would take those slow faults together (docs/PERFORMANCE.md).
  PageFaults faults({{{grouped.data(), store.CharCount()},
                      {reinterpret_cast<char*>(ends.data()), (count + 1) * sizeof(std::uint32_t)},
                      {reinterpret_cast<char*>(d.keys.data()), count * sizeof(wordkey::Key32)}}});

  // Counting pass: each slice's characters; then each slice's first word and character.
  std::vector<std::size_t> nextChar(26 + wideLetters_.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (i % 256 == 255) {
      if (serve) serve();
      faults.KeepPace(i, count);
    }
    nextChar[sliceOf(i)] += store.ends[i + 1] - store.ends[i];
  }
  faults.Rest();
  std::vector<std::size_t> nextWord = SliceStarts(d, nextChar);

  // Copying pass.

  ends[0] = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (i % 256 == 255 && serve) serve();
    const std::size_t from = store.ends[i];
    const std::size_t length = store.ends[i + 1] - from;
    const std::size_t letter = sliceOf(i);
    const std::size_t k = nextWord[letter]++;
    WordStore::CopyWord(grouped.data() + nextChar[letter], {store.chars.data() + from, length});
    nextChar[letter] += length;
    ends[k + 1] = static_cast<std::uint32_t>(nextChar[letter]);
    d.keys[k] = store.keys[i];
  }
  d.words = WordList(std::move(ends), std::move(grouped));
}
