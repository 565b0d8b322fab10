#include "files/Dictionary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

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

std::string LineReader::Open(const std::string& fileName) {
  Close();
  name_ = fileName;
  error_.clear();
  pos_ = end_ = 0;
  read_ = 0;
  buf_[0] = '\n';
  skipLf_ = false;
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
  letters = wordkey::Letters(line);
  pos_ = end_;
  return true;
}

bool LineReader::Fill() {
  const std::size_t rest = end_ - pos_;
  if (pos_ > 0 && rest > 0) std::memmove(buf_.data(), buf_.data() + pos_, rest);
  pos_ = 0;
  end_ = rest;
  // A line longer than a block keeps the whole of it in the buffer.
  if (buf_.size() < rest + block_ + 1 + kLookAhead) buf_.Resize(rest + block_ + 1 + kLookAhead);
  ssize_t n;
  do {
    n = read(fd_, buf_.data() + end_, block_);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    error_ = Describe(std::strerror(errno));
    Close();
  } else if (n == 0) {
    Close();
  } else {
    end_ += static_cast<std::size_t>(n);
    read_ += static_cast<std::uint64_t>(n);
  }
  buf_[end_] = '\n';
  return n > 0;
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
    if (added == Added::notAWord) continue;
    if (added == Added::full) return Read::full;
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
#if TARNWICK_AVX2_GATHERING
  if (CurrentLetterGathering() == LetterGathering::avx2) return AddLinesAvx2(file, progress);
#endif
  return AddLinesPortable(file, progress);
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

void DictionaryBuilder::Clear() {
  charBuf_.Release();
  offsets_.Release();
  keys_.Release();
  chars_ = 0;
  count_ = 0;
  perLetter_.fill(0);
  last_ = 0;
  grouped_ = true;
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

  const auto count = static_cast<std::size_t>(count_);
  offsets_.Resize(count + 1);
  offsets_[0] = 0;
  charBuf_.Resize(chars_);
  keys_.Resize(count);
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
  // its slice, in file order. Reading the words in file order and writing 26
  // slices front to back keeps every access sequential.
  const auto count = static_cast<std::size_t>(count_);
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

  std::array<std::size_t, 26> nextWord{};
  std::array<std::size_t, 26> nextChar{};
  for (std::size_t i = 0; i < count; ++i) {
    if (i % 256 == 255) {
      if (serve) serve();
      if (faulted < pages && faulted * count <= i * pages) faultNext();
    }
    nextChar[static_cast<unsigned char>(charBuf_[offsets_[i]]) - 'a'] +=
        offsets_[i + 1] - offsets_[i];
  }
  while (faulted < pages) faultNext();
  std::size_t chars = 0;
  for (std::size_t c = 0; c < 26; ++c) {
    nextWord[c] = static_cast<std::size_t>(d.index[c]);
    const std::size_t letterChars = nextChar[c];
    nextChar[c] = chars;
    chars += letterChars;
  }

  ends[0] = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (i % 256 == 255 && serve) serve();
    const std::size_t from = offsets_[i];
    const std::size_t length = offsets_[i + 1] - from;
    const std::size_t letter = static_cast<unsigned char>(charBuf_[from]) - 'a';
    const std::size_t k = nextWord[letter]++;
    CopyWord(grouped.data() + nextChar[letter], {charBuf_.data() + from, length});
    nextChar[letter] += length;
    ends[k + 1] = static_cast<std::uint32_t>(nextChar[letter]);
    d.keys[k] = keys_[i];
  }
  d.words = WordList(std::move(ends), std::move(grouped));
}
