#include "files/Dictionary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include "text/Unicode.h"

// --- LineReader ---------------------------------------------------------------

LineReader::LineReader(std::size_t blockBytes) : block_(blockBytes > 0 ? blockBytes : 1) {
  buf_.Resize(block_ + 1 + kLookAhead);
  buf_[0] = '\n';
}

LineReader::~LineReader() {
  Close();
}

std::string LineReader::Describe(std::string_view reason) const {
  std::string message = "Cannot load the dictionary \"";
  message.append(name_).append("\": ").append(reason).append(".");
  return message;
}

void LineReader::Rewind() {
  pos_ = end_ = 0;
  read_ = 0;
  buf_[0] = '\n';
  skipLf_ = false;
  atStart_ = true;
}

std::string LineReader::Open(const std::string& fileName) {
  Close();
  name_ = fileName;
  error_.clear();
  eightBit_ = false;
  Rewind();
  // Not blocking: opening a pipe with no writer would otherwise hang the window.
  // Regular files ignore the flag.
  fd_ = open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) return Describe(std::strerror(errno));
  struct stat st {};
  std::string refused;
  if (fstat(fd_, &st) != 0) {
    refused = Describe(std::strerror(errno));
  } else if (S_ISDIR(st.st_mode)) {
    refused = Describe(std::strerror(EISDIR));
  } else if (!S_ISREG(st.st_mode)) {
    refused = Describe("it is not a regular file");
  }
  if (!refused.empty()) {
    Close();
    return refused;
  }
  size_ = static_cast<std::uint64_t>(st.st_size);
  atEnd_ = false;
  return {};
}

bool LineReader::ReadAgainAsEightBit() {
  // Opened afresh: the end of the file may have closed it already.
  const std::string name = name_;
  error_ = Open(name);
  eightBit_ = true;
  return error_.empty();
}

void LineReader::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  atEnd_ = true;
}

bool LineReader::NextSlow(std::string_view& line, wordkey::Key32& letters) {
  // The scan reached the end of what was read: read more after the unread rest,
  // which is known to hold no line end, and look on from there.
  std::size_t clean = end_ - pos_;
  while (!atEnd_ && Fill()) {
    if (skipLf_) {
      skipLf_ = false;
      if (clean == 0 && buf_[pos_] == '\n') ++pos_;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(buf_.data() + pos_ + clean);
    while (wordkey::kLineBits[*p] != 0) ++p;  // stops at the sentinel at the latest
    if (p != reinterpret_cast<const unsigned char*>(buf_.data() + end_)) return Next(line, letters);
    clean = end_ - pos_;
  }
  if (pos_ == end_) return false;
  // The last line, with no line end after it.
  line = {buf_.data() + pos_, end_ - pos_};
  letters = wordkey::Gather(line);
  pos_ = end_;
  return true;
}

bool LineReader::Fill() {
  const std::size_t rest = end_ - pos_;
  if (pos_ > 0 && rest > 0) std::memmove(buf_.data(), buf_.data() + pos_, rest);
  pos_ = 0;
  end_ = rest;
  // A line longer than a block keeps the whole of it in the buffer. A byte of
  // 8-bit text becomes at most 3 bytes of UTF-8.
  const std::size_t most = eightBit_ ? 3 * block_ : block_;
  if (buf_.size() < rest + most + 1 + kLookAhead) buf_.Resize(rest + most + 1 + kLookAhead);
  long n;
  std::size_t added = 0;
  if (!eightBit_) {
    n = ReadSome(buf_.data() + end_, block_);
    added = n > 0 ? static_cast<std::size_t>(n) : 0;
  } else {
    if (raw_.size() < block_) raw_.Resize(block_);
    n = ReadSome(raw_.data(), block_);
    char* to = buf_.data() + end_;
    for (long i = 0; i < n; ++i) {
      const auto b = static_cast<unsigned char>(raw_[static_cast<std::size_t>(i)]);
      if (b < 0x80) {
        *to++ = static_cast<char>(b);
      } else {
        const std::string_view c = text::EightBitChar(b);
        std::memcpy(to, c.data(), c.size());
        to += c.size();
      }
    }
    added = static_cast<std::size_t>(to - (buf_.data() + end_));
  }
  if (n < 0) {
    error_ = Describe(std::strerror(errno));
    Close();
  } else if (n == 0) {
    Close();
  } else {
    end_ += added;
    read_ += added;
    if (atStart_ && !eightBit_) {
      // A byte-order mark, which is no part of the first line, may come in
      // more than one read.
      for (long more;
           end_ - pos_ < 3 && (more = ReadSome(buf_.data() + end_, 3 - (end_ - pos_))) > 0;) {
        end_ += static_cast<std::size_t>(more);
        read_ += static_cast<std::size_t>(more);
      }
      if (end_ - pos_ >= 3 && std::memcmp(buf_.data() + pos_, "\xEF\xBB\xBF", 3) == 0) pos_ += 3;
    }
  }
  atStart_ = false;
  buf_[end_] = '\n';
  return n > 0;
}

long LineReader::ReadSome(char* to, std::size_t bytes) {
  ssize_t n;
  do {
    n = read(fd_, to, bytes);
  } while (n < 0 && errno == EINTR);
  return static_cast<long>(n);
}

// --- Letter gathering ------------------------------------------------------------

namespace {

std::atomic<LetterGathering> gathering{LetterGathering::automatic};

bool CpuHasAvx2() {
#if TARNWICK_AVX2_GATHERING
  // Also false where the system does not save the AVX registers.
  static const bool has = __builtin_cpu_supports("avx2") != 0;
  return has;
#else
  return false;
#endif
}

}  // namespace

void SetLetterGathering(LetterGathering g) {
  gathering.store(g, std::memory_order_relaxed);
}

LetterGathering CurrentLetterGathering() {
  const LetterGathering g = gathering.load(std::memory_order_relaxed);
  if (g == LetterGathering::portable || !CpuHasAvx2()) return LetterGathering::portable;
  return LetterGathering::avx2;
}

// --- DictionaryBuilder ----------------------------------------------------------

namespace {

// Room for at least `n` elements in `buffer`. A buffer of some size is made a
// whole number of 2 MB huge pages: touching it then costs one fault per 2 MB
// instead of one per 4 KB page, and on these machines 64 small faults already
// cost more than a huge one. Finish gives the unused rest back.
template <typename T>
void ReserveWhole(PageBuffer<T>& buffer, std::size_t n) {
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  std::size_t bytes = n * sizeof(T);
  if (bytes >= kHuge / 8) bytes = (bytes + kHuge - 1) / kHuge * kHuge;
  buffer.Reserve(bytes / sizeof(T));
}

}  // namespace

void DictionaryBuilder::Reserve(std::uint64_t fileBytes) {
  // Every word takes at least two bytes of the file (a letter and a line end),
  // except a last one without a line end. Mappings cost nothing until touched.
  std::uint64_t words = (fileBytes + 1) / 2;
  if (words > static_cast<std::uint64_t>(kMaxWords)) words = kMaxWords;
  const std::uint64_t chars = fileBytes < kMaxChars ? fileBytes : kMaxChars;
  try {
    ReserveWhole(charBuf_, static_cast<std::size_t>(chars));
    ReserveWhole(offsets_, static_cast<std::size_t>(words) + 1);
    ReserveWhole(keys_, static_cast<std::size_t>(words) + 1);
  } catch (const std::bad_alloc&) {
    // The system would not promise that much at once: grow while reading
    // instead (whichever buffers did get their room keep it).
  }
}

// The loop of a load, built twice: once for any CPU and once for AVX2, each
// with everything it calls inlined (flatten), so that the per-line work has no
// call and the AVX2 one is compiled with AVX2 throughout.
template <bool kAvx2>
[[gnu::always_inline]] inline DictionaryBuilder::Read DictionaryBuilder::AddLinesWith(
    LineReader& file, const std::function<bool()>& progress) {
  std::string_view line;
  wordkey::Key32 letters;
  int toCount = 100;  // words until `progress` is called again
  while (file.Next<kAvx2>(line, letters)) {
    const Added added = AddRead(line, letters);
    if (added != Added::word) {
      if (added == Added::notAWord) continue;
      return added == Added::full ? Read::full : Read::notText;
    }
    if (--toCount == 0) {
      toCount = 100;
      TouchAhead(file);
      if (!progress()) return Read::stopped;
    }
  }
  return Read::end;
}

[[gnu::flatten]] DictionaryBuilder::Read DictionaryBuilder::AddLinesPortable(
    LineReader& file, const std::function<bool()>& progress) {
  return AddLinesWith<false>(file, progress);
}

#if TARNWICK_AVX2_GATHERING
[[gnu::target("avx2"), gnu::flatten]] DictionaryBuilder::Read DictionaryBuilder::AddLinesAvx2(
    LineReader& file, const std::function<bool()>& progress) {
  return AddLinesWith<true>(file, progress);
}
#endif

DictionaryBuilder::Read DictionaryBuilder::AddLines(LineReader& file,
                                                    const std::function<bool()>& progress) {
  for (;;) {
    Read read;
#if TARNWICK_AVX2_GATHERING
    if (CurrentLetterGathering() == LetterGathering::avx2) {
      read = AddLinesAvx2(file, progress);
    } else
#endif
    {
      read = AddLinesPortable(file, progress);
    }
    // Whether a file is UTF-8 is decided for the whole file, never line by
    // line: the words taken so far were read as UTF-8, so they go.
    if (read != Read::notText || file.EightBit()) return read;
    Forget();
    if (!file.ReadAgainAsEightBit()) return Read::end;
  }
}

namespace {

// The characters of a line past ASCII: how many, their key bits, and whether
// the line is in normal form C already (it is when no character can change or
// join the one before it). False when the line is not UTF-8.
bool ScanChars(std::string_view w, std::size_t& chars, wordkey::Key32& letters, bool& normal) {
  const char* p = w.data();
  const char* const end = p + w.size();
  normal = true;
  chars = 0;
  letters = 0;
  while (p < end) {
    const auto b = static_cast<unsigned char>(*p);
    ++chars;
    if (b < 0x80) {
      letters |= wordkey::kBits[b];
      ++p;
      continue;
    }
    std::size_t n;
    const char32_t c = text::NextChar(p, end, n);
    if (c == text::kNotUtf8) return false;
    letters |= wordkey::WideBits(c);
    normal &= text::HasNfcBoundaryBefore(c);
    p += n;
  }
  return true;
}

#if defined(__SSE2__)
// For each two-byte character (U+0080 to U+07FF, by the 11 bits its bytes
// carry): its key bits, and kWide when normal form C may change it or join it
// to the character before. Made once, from the same rules as ScanChars uses,
// by the first builder, so that each such character of a line costs one plain
// look-up.
std::array<wordkey::Key32, 0x800> twoByteChars;

// The same for a line of up to 32 bytes with 16 readable bytes past its end,
// whose characters take one or two bytes each (the alphabets of Europe): its
// bytes are classified 16 at a time, and only the two-byte characters are
// looked at one by one. `gathered` gives the bits of its ASCII bytes. False
// when the line is not of that kind (it may still be UTF-8).
bool ScanShort(std::string_view w, wordkey::Key32 gathered, std::size_t& chars,
               wordkey::Key32& letters, bool& normal) {
  const std::size_t n = w.size();
  if (n > 32) return false;
  const char* p = w.data();
  const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // The second 16 bytes only for a line that reaches them: a shorter one may
  // have no more than 16 readable bytes after its end.
  const __m128i x1 =
      n > 16 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)) : _mm_setzero_si128();
  // Bytes above `b` (as unsigned bytes of 0x80 or more, which compare as
  // negative numbers) in the line.
  const std::uint64_t in = (std::uint64_t{1} << n) - 1;
  auto above = [&](int b) {
    const __m128i t = _mm_set1_epi8(static_cast<char>(b));
    return (static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(x0, t))) |
            static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(x1, t))) << 16) &
           in;
  };
  const std::uint64_t high = (static_cast<std::uint64_t>(_mm_movemask_epi8(x0)) |
                              static_cast<std::uint64_t>(_mm_movemask_epi8(x1)) << 16) &
                             in;
  const std::uint64_t notContinuation = above(0xBF - 256) | (~high & in);
  const std::uint64_t leads = above(0xC1 - 256) & ~above(0xDF - 256);  // C2 to DF
  const std::uint64_t continuations = high & ~notContinuation;
  // Every byte of 0x80 or more is a two-byte lead with one continuation after it, in the line.
  if ((high & ~(leads | continuations)) != 0 || continuations != leads << 1) return false;
  // One character for each byte but the continuations, which the loop counts
  // (a popcount instruction is not in every x86-64).
  chars = n;
  wordkey::Key32 bits = gathered & ~wordkey::kWide;
  for (std::uint64_t m = leads; m != 0; m &= m - 1) {
    const int i = std::countr_zero(m);
    const unsigned c = (static_cast<unsigned char>(p[i]) & 0x1Fu) << 6 |
                       (static_cast<unsigned char>(p[i + 1]) & 0x3Fu);
    bits |= twoByteChars[c];
    --chars;
  }
  normal = (bits & wordkey::kWide) == 0;
  letters = bits & ~wordkey::kWide;
  return true;
}
#endif

}  // namespace

void DictionaryBuilder::MakeTables() {
#if defined(__SSE2__)
  static std::once_flag made;
  std::call_once(made, [] {
    for (char32_t c = 0x80; c < 0x800; ++c) {
      twoByteChars[c] = wordkey::WideBits(c) | (text::HasNfcBoundaryBefore(c) ? 0 : wordkey::kWide);
    }
  });
#endif
}

DictionaryBuilder::Added DictionaryBuilder::AddWide(std::string_view line, wordkey::Key32 gathered,
                                                    bool padded) {
  std::size_t chars;
  wordkey::Key32 letters;
  bool normal;
  bool scanned = false;
#if defined(__SSE2__)
  if (padded) scanned = ScanShort(line, gathered, chars, letters, normal);
#else
  static_cast<void>(gathered);
  static_cast<void>(padded);
#endif
  if (!scanned && !ScanChars(line, chars, letters, normal)) return Added::notText;
  const auto first = static_cast<unsigned char>(line[0]);
  // A line that begins with ASCII other than a to z begins with no letter,
  // whatever follows.
  if (first < 0x80 && (first < 'a' || first > 'z')) return Added::notAWord;
  std::string composed;
  if (!normal) {
    composed = text::ToNfc(line);
    line = composed;
    ScanChars(line, chars, letters, normal);
  }
  // a to z, as most words past ASCII begin (composing may have made the
  // first letter one past z).
  char32_t letter = static_cast<unsigned char>(line[0]);
  if (letter >= 0x80) {
    std::size_t firstLength;
    letter = text::NextChar(line.data(), line.data() + line.size(), firstLength);
    if (!text::IsLowerLetter(letter)) return Added::notAWord;
  }

  const std::size_t length = line.size();
  if (count_ == kMaxWords || chars_ + length > kMaxChars) return Added::full;
  // As AddWord copies: 16 bytes at once where the line has them to read.
  const bool whole = padded && composed.empty() && length <= kReadAhead;
  const std::size_t room = whole ? kReadAhead : length;
  if (chars_ + room > charBuf_.capacity() || static_cast<std::size_t>(count_) + 2 > WordRoom()) {
    Grow(room);
  }
  if (whole) {
    std::memcpy(charBuf_.data() + chars_, line.data(), kReadAhead);
  } else {
    CopyWord(charBuf_.data() + chars_, line);
  }
  keys_[static_cast<std::size_t>(count_)] = wordkey::FromLetters(letters, chars);
  chars_ += length;
  if (letter < 0x80) {
    const unsigned order = letter - 'a';
    grouped_ &= order >= last_;
    last_ = order;
    ++perLetter_[order];
  } else {
    if (wideWords_++ == 0) firstWideAt_ = count_;
    wideGrouped_ &= letter >= lastWide_;
    lastWide_ = letter;
    ++perWide_[WideSlot(letter) - 26];
  }
  offsets_[static_cast<std::size_t>(++count_)] = static_cast<std::uint32_t>(chars_);
  return Added::word;
}

void DictionaryBuilder::PutWideLast() {
  // The words past z go aside, the others close up in place (moved to the
  // front, so no fresh memory is touched), and the words past z follow,
  // grouped by letter. The offsets are rewritten just behind where they are read.
  const auto count = static_cast<std::size_t>(count_);
  const auto firstWide = static_cast<std::size_t>(firstWideAt_);
  std::string wideChars;
  struct Aside {
    char32_t letter;
    std::uint32_t at, length;
    wordkey::Key32 key;
  };
  std::vector<Aside> aside;
  aside.reserve(static_cast<std::size_t>(wideWords_));
  std::size_t toChar = offsets_[firstWide];
  std::size_t toWord = firstWide;
  std::size_t from = toChar;
  for (std::size_t i = firstWide; i < count; ++i) {
    const std::size_t end = offsets_[i + 1];
    const std::size_t length = end - from;
    if (static_cast<unsigned char>(charBuf_[from]) >= 0x80) {
      std::size_t n;
      const char32_t letter = text::NextChar(charBuf_.data() + from, charBuf_.data() + end, n);
      aside.push_back({letter, static_cast<std::uint32_t>(wideChars.size()),
                       static_cast<std::uint32_t>(length), keys_[i]});
      wideChars.append(charBuf_.data() + from, length);
    } else {
      std::memmove(charBuf_.data() + toChar, charBuf_.data() + from, length);
      keys_[toWord] = keys_[i];
      toChar += length;
      offsets_[++toWord] = static_cast<std::uint32_t>(toChar);
    }
    from = end;
  }
  std::stable_sort(aside.begin(), aside.end(),
                   [](const Aside& x, const Aside& y) { return x.letter < y.letter; });
  for (const Aside& w : aside) {
    std::memcpy(charBuf_.data() + toChar, wideChars.data() + w.at, w.length);
    keys_[toWord] = w.key;
    toChar += w.length;
    offsets_[++toWord] = static_cast<std::uint32_t>(toChar);
  }
}

std::size_t DictionaryBuilder::WideSlot(char32_t letter) {
  if (letter == slotLetter_ && !wideLetters_.empty()) return lastWideSlot_;
  auto [it, fresh] = wideSlots_.try_emplace(letter, 26 + wideLetters_.size());
  if (fresh) {
    wideLetters_.push_back(letter);
    perWide_.push_back(0);
  }
  slotLetter_ = letter;
  lastWideSlot_ = it->second;
  return it->second;
}

std::vector<std::size_t> DictionaryBuilder::SlotOrder() const {
  // a to z keep their places; the letters past z follow in code point order.
  std::vector<std::size_t> byLetter(wideLetters_.size());
  for (std::size_t i = 0; i < byLetter.size(); ++i) byLetter[i] = i;
  std::sort(byLetter.begin(), byLetter.end(),
            [&](std::size_t a, std::size_t b) { return wideLetters_[a] < wideLetters_[b]; });
  std::vector<std::size_t> order(26 + wideLetters_.size());
  for (std::size_t c = 0; c < 26; ++c) order[c] = c;
  for (std::size_t rank = 0; rank < byLetter.size(); ++rank) order[26 + byLetter[rank]] = 26 + rank;
  return order;
}

void DictionaryBuilder::TouchAhead(const LineReader& file) {
  const auto count = static_cast<std::size_t>(count_);
  if (count < lastTouch_ + kTouchSpacing) return;
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  const std::uint64_t consumed = file.Consumed();
  const std::uint64_t size = file.SizeHint();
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
      {charBuf_.data(), chars_ + kReadAhead, charBuf_.capacity(),
       static_cast<double>(chars_) / static_cast<double>(count)},
      {reinterpret_cast<char*>(offsets_.data()), (count + 1) * sizeof(std::uint32_t),
       offsets_.capacity() * sizeof(std::uint32_t), sizeof(std::uint32_t)},
      {reinterpret_cast<char*>(keys_.data()), count * sizeof(wordkey::Key32),
       keys_.capacity() * sizeof(wordkey::Key32), sizeof(wordkey::Key32)},
  };
  std::size_t soonest = 3;
  double soonestWords = static_cast<double>(kTouchLead);
  std::size_t soonestAt = 0;
  for (std::size_t b = 0; b < 3; ++b) {
    const Buffer& x = buffers[b];
    const std::size_t next = std::max(touched_[b], (x.used + kHuge - 1) / kHuge * kHuge);
    if (next + kHuge > x.capacity || x.perWord <= 0) continue;
    const double words = static_cast<double>(next - x.used) / x.perWord;
    if (words < soonestWords && words < 0.9 * wordsLeft) {
      soonest = b;
      soonestWords = words;
      soonestAt = next;
    }
  }
  if (soonest == 3) return;
  static_cast<volatile char*>(buffers[soonest].data)[soonestAt] = 0;
  touched_[soonest] = soonestAt + kHuge;
  lastTouch_ = count;
}

void DictionaryBuilder::Grow(std::size_t length) {
  const std::size_t words = static_cast<std::size_t>(count_) + 2;
  if (words > WordRoom()) {
    const std::size_t room = std::max({words, WordRoom() * 2, std::size_t{4096}});
    ReserveWhole(offsets_, room);
    ReserveWhole(keys_, room);
  }
  const std::size_t chars = chars_ + length;
  if (chars > charBuf_.capacity()) {
    ReserveWhole(charBuf_, std::max({chars, charBuf_.capacity() * 2, std::size_t{65536}}));
  }
}

void DictionaryBuilder::Forget() {
  chars_ = 0;
  count_ = 0;
  perLetter_.fill(0);
  last_ = 0;
  grouped_ = true;
  wideLetters_.clear();
  perWide_.clear();
  wideSlots_.clear();
  lastWide_ = 0;
  wideGrouped_ = true;
  firstWideAt_ = 0;
  wideWords_ = 0;
  slotLetter_ = 0;
  lastWideSlot_ = 0;
}

void DictionaryBuilder::Clear() {
  charBuf_.Release();
  offsets_.Release();
  keys_.Release();
  Forget();
  touched_.fill(0);
  lastTouch_ = 0;
}

Dictionary DictionaryBuilder::Finish(const std::function<void()>& serve) {
  Dictionary d;
  std::int32_t start = 0;
  for (std::size_t c = 0; c < 26; ++c) {
    d.index[c] = start;
    start += perLetter_[c];
  }
  d.index[26] = start;
  const std::vector<std::size_t> order = SlotOrder();
  d.wide.resize(wideLetters_.size());
  for (std::size_t i = 0; i < wideLetters_.size(); ++i) {
    d.wide[order[26 + i] - 26] = {wideLetters_[i], 0, perWide_[i]};
  }
  for (LetterRange& r : d.wide) {
    r.first = start;
    start += r.end;
    r.end = start;
  }

  const auto count = static_cast<std::size_t>(count_);
  offsets_.Resize(count + 1);
  offsets_[0] = 0;
  charBuf_.Resize(chars_);
  keys_.Resize(count);
  // The words of a to z grouped, but the words past z among them or not
  // grouped themselves (a list sorted the way its language sorts, é among
  // the e's): moving the words past z after the others, grouped, is all the
  // grouping needed.
  const bool mixed = wideWords_ > 0 && count_ - firstWideAt_ != wideWords_;
  if (grouped_ && (mixed || !wideGrouped_)) PutWideLast();
  if (grouped_) {
    offsets_.ShrinkToFit();
    charBuf_.ShrinkToFit();
    keys_.ShrinkToFit();
    d.words = WordList(std::move(offsets_), std::move(charBuf_));
    d.keys = std::move(keys_);
  } else {
    Regroup(d, serve);
  }
  Clear();
  return d;
}

void DictionaryBuilder::Regroup(Dictionary& d, const std::function<void()>& serve) {
  // Every word's place follows from the counts: the words of a letter go to
  // its slice, in file order. Reading the words in file order and writing the
  // slices front to back keeps every access sequential.
  const auto count = static_cast<std::size_t>(count_);
  const std::vector<std::size_t> order = SlotOrder();
  // The slice of word i: a to z by their first byte, any other letter by its slot.
  auto sliceOf = [&](std::size_t i) {
    const char* word = charBuf_.data() + offsets_[i];
    const auto b = static_cast<unsigned char>(*word);
    if (b < 0x80) return static_cast<std::size_t>(b - 'a');
    const std::size_t n = text::CharLength(word, charBuf_.data() + offsets_[i + 1]);
    return order[WideSlot(text::Decode(word, n))];
  };
  PageBuffer<char> grouped;
  PageBuffer<std::uint32_t> ends;
  grouped.Resize(chars_);
  ends.Resize(count + 1);
  d.keys.Resize(count);

  // Writing 26 slices at once would fault in nearly every fresh page of the
  // three new buffers within its first few words, one stall after another
  // (a fresh 2 MB page can cost milliseconds on a virtual machine) with no
  // events served between them. The counting pass faults them in instead,
  // one at a time, spread evenly over its words and so between rounds of
  // events.
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  char* const starts[3] = {grouped.data(), reinterpret_cast<char*>(ends.data()),
                           reinterpret_cast<char*>(d.keys.data())};
  const std::size_t bytes[3] = {chars_, (count + 1) * sizeof(std::uint32_t),
                                count * sizeof(wordkey::Key32)};
  const std::size_t pages = (bytes[0] + kHuge - 1) / kHuge + (bytes[1] + kHuge - 1) / kHuge +
                            (bytes[2] + kHuge - 1) / kHuge;
  std::size_t faulted = 0;
  auto faultNext = [&] {
    std::size_t page = faulted++;
    for (std::size_t b = 0; b < 3; ++b) {
      const std::size_t n = (bytes[b] + kHuge - 1) / kHuge;
      if (page < n) {
        static_cast<volatile char*>(starts[b])[page * kHuge] = 0;
        return;
      }
      page -= n;
    }
  };

  std::vector<std::size_t> nextWord(order.size());
  std::vector<std::size_t> nextChar(order.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (i % 256 == 255) {
      if (serve) serve();
      if (faulted < pages && faulted * count <= i * pages) faultNext();
    }
    nextChar[sliceOf(i)] += offsets_[i + 1] - offsets_[i];
  }
  while (faulted < pages) faultNext();
  std::size_t chars = 0;
  for (std::size_t c = 0; c < order.size(); ++c) {
    nextWord[c] = static_cast<std::size_t>(c < 26 ? d.index[c] : d.wide[c - 26].first);
    const std::size_t letterChars = nextChar[c];
    nextChar[c] = chars;
    chars += letterChars;
  }

  ends[0] = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (i % 256 == 255 && serve) serve();
    const std::size_t from = offsets_[i];
    const std::size_t length = offsets_[i + 1] - from;
    const std::size_t letter = sliceOf(i);
    const std::size_t k = nextWord[letter]++;
    CopyWord(grouped.data() + nextChar[letter], {charBuf_.data() + from, length});
    nextChar[letter] += length;
    ends[k + 1] = static_cast<std::uint32_t>(nextChar[letter]);
    d.keys[k] = keys_[i];
  }
  d.words = WordList(std::move(ends), std::move(grouped));
}
