#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// The AVX2 gathering of a line's letters is compiled for x86-64 with GCC or
// Clang, which can build one function for AVX2 inside a program built for any
// x86-64 CPU; the program runs it only where the CPU has AVX2. Defining
// TARNWICK_AVX2_GATHERING as 0 builds the portable code alone.
#if !defined(TARNWICK_AVX2_GATHERING)
#if defined(__x86_64__) && defined(__SSE2__) && defined(__GNUC__)
#define TARNWICK_AVX2_GATHERING 1
#else
#define TARNWICK_AVX2_GATHERING 0
#endif
#endif
#if TARNWICK_AVX2_GATHERING
#include <immintrin.h>
#endif

#include "files/PageBuffer.h"
#include "files/WordKey.h"
#include "files/WordList.h"

// Which code gathers each line's letter set while a list loads. The portable
// code looks each byte up in a table; the AVX2 code classifies a whole short
// line at once, which took a third off a whole load where it was measured
// (bench/files_bench). `automatic`, the default, takes AVX2
// where the CPU has it; asking for AVX2 on a CPU without it gives the portable
// code. Both give the same letter sets for every byte; tests and benchmarks
// choose one to compare them.
enum class LetterGathering : unsigned char { automatic, portable, avx2 };
void SetLetterGathering(LetterGathering gathering);
// What a load uses now: portable or avx2, never automatic.
LetterGathering CurrentLetterGathering();

// LineReader: hands out the lines of a file, read in large blocks, as UTF-8.
//
// A line ends at LF, at CR, or at CR LF, and the last line needs no line end,
// so lists from any system split the same way and no CR is left in a line.
// Lines may be of any length. A file is read as it is (UTF-8, a byte-order
// mark at its start dropped) until the reader is told it is 8-bit text
// (ReadAgainAsEightBit): then it is read again from its start, and each byte
// is handed out as the UTF-8 of the character it stands for. It does not judge
// what a line holds, nor whether the bytes are UTF-8, and it never throws for
// a file that cannot be opened or read: it reports a message naming the file
// and the reason. The file is open from Open until Close or destruction.
class LineReader {
 public:
  static constexpr std::size_t kDefaultBlock = std::size_t{64} << 10;

  explicit LineReader(std::size_t blockBytes = kDefaultBlock);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens `fileName` for reading. Empty on success, else a message for the user.
  // Only regular files open: a folder or a device is refused.
  std::string Open(const std::string& fileName);
  // Starts again from the first line, reading the file as 8-bit text. False,
  // with Error(), when the file cannot be read again.
  bool ReadAgainAsEightBit();
  bool EightBit() const { return eightBit_; }
  // The next line, without its line end, valid until the next call. False at
  // the end of the file and after a read error; Error() tells them apart.
  bool Next(std::string_view& line) {
    wordkey::Key32 letters;
    return Next(line, letters);
  }
  // The same, also giving the line's letter set (WordKey.h), gathered by the
  // same pass over its bytes that finds its end. With kAvx2 a short line's
  // letters are gathered with AVX2: only for a caller built for AVX2
  // (DictionaryBuilder::AddLines), on a CPU that has it.
  template <bool kAvx2 = false>
  bool Next(std::string_view& line, wordkey::Key32& letters) {
    const auto* start = reinterpret_cast<const unsigned char*>(buf_.data() + pos_);
#if defined(__SSE2__)
    // A line of up to 15 characters, the common case, is found with one
    // 16-byte comparison and its letters gathered without a branch: a loop
    // that stops at the line end mispredicts its exit once a line, which
    // costs more than the rest of the work on the line.
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start));
    const auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r')))));
    if (ends != 0) {
      const auto length = static_cast<unsigned>(__builtin_ctz(ends));
      if (pos_ + length != end_) {
#if TARNWICK_AVX2_GATHERING
        if constexpr (kAvx2) {
          letters = GatherAvx2(chunk, length);
          return TakeLine(line, length);
        }
#endif
        wordkey::Key32 mask = 0;
        for (unsigned i = 0; i < 16; ++i) {
          mask |= wordkey::kBits[start[i]] & (i < length ? ~wordkey::Key32{0} : 0);
        }
        letters = mask;
        return TakeLine(line, length);
      }
    } else {
      // Up to 31 bytes, as words of other alphabets often are, with a second
      // comparison. The line goes on past these 16 bytes, so the next 16 can
      // be read (see kLookAhead).
      const __m128i more = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + 16));
      const auto moreEnds = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
          _mm_cmpeq_epi8(more, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(more, _mm_set1_epi8('\r')))));
      if (moreEnds != 0) {
        const auto length = 16 + static_cast<unsigned>(__builtin_ctz(moreEnds));
        if (pos_ + length != end_) {
#if TARNWICK_AVX2_GATHERING
          if constexpr (kAvx2) {
            letters = GatherAvx2(chunk, 16) | GatherAvx2(more, length - 16);
            return TakeLine(line, length);
          }
#endif
          wordkey::Key32 mask = 0;
          for (unsigned i = 0; i < 16; ++i) mask |= wordkey::kBits[start[i]];
          for (unsigned i = 0; i < 16; ++i) {
            mask |= wordkey::kBits[start[16 + i]] & (16 + i < length ? ~wordkey::Key32{0} : 0);
          }
          letters = mask;
          return TakeLine(line, length);
        }
      }
    }
#endif
    const auto* p = start;
    // buf_[end_] is an LF sentinel, so the scan needs no bound.
    wordkey::Key32 mask = 0;
    for (wordkey::Key32 bit; (bit = wordkey::kLineBits[*p]) != 0; ++p) mask |= bit;
    const auto length = static_cast<std::size_t>(p - start);
    if (pos_ + length == end_) return NextSlow(line, letters);
    letters = mask;
    return TakeLine(line, length);
  }
  // Empty unless reading failed: then a message for the user.
  const std::string& Error() const {
    return error_;
  }
  // The file's size when it was opened: a hint for sizing, not a promise.
  std::uint64_t SizeHint() const {
    return size_;
  }
  // How many of the file's bytes have been handed out as lines so far.
  std::uint64_t Consumed() const {
    return read_ - (end_ - pos_);
  }
  // Builds a message about this file for the user.
  std::string Describe(std::string_view reason) const;
  void Close();

 private:
#if TARNWICK_AVX2_GATHERING
  // The letter set of the first `length` (< 16) bytes of `chunk`, as
  // wordkey::kBits has it: each byte is turned into its bit number (a-z 0-25,
  // A-Z 26, any other 27; past the line one that shifts the bit out), then
  // into its bit, sixteen at a time, and the bits are ORed together. A byte
  // of 0x80 or more gives bit 31, wordkey::kWide.
  [[gnu::target("avx2")]] static wordkey::Key32 GatherAvx2(__m128i chunk, unsigned length) {
    const __m128i lower = _mm_sub_epi8(chunk, _mm_set1_epi8('a'));
    const __m128i upper = _mm_sub_epi8(chunk, _mm_set1_epi8('A'));
    const __m128i last = _mm_set1_epi8(25);
    const __m128i isLower = _mm_cmpeq_epi8(_mm_min_epu8(lower, last), lower);
    const __m128i isUpper = _mm_cmpeq_epi8(_mm_min_epu8(upper, last), upper);
    // blendv takes the second value where the mask byte's top bit is set,
    // which for `chunk` itself means a byte of 0x80 or more.
    const __m128i other = _mm_blendv_epi8(
        _mm_blendv_epi8(_mm_set1_epi8(27), _mm_set1_epi8(26), isUpper), _mm_set1_epi8(31), chunk);
    const __m128i inLine =
        _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(length)),
                       _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    // 255 past the line: a shift by 32 or more gives 0.
    const __m128i shift = _mm_or_si128(_mm_blendv_epi8(other, lower, isLower),
                                       _mm_xor_si128(inLine, _mm_set1_epi8(-1)));
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i bits = _mm256_or_si256(
        _mm256_sllv_epi32(one, _mm256_cvtepu8_epi32(shift)),
        _mm256_sllv_epi32(one, _mm256_cvtepu8_epi32(_mm_unpackhi_epi64(shift, shift))));
    __m128i r = _mm_or_si128(_mm256_castsi256_si128(bits), _mm256_extracti128_si256(bits, 1));
    r = _mm_or_si128(r, _mm_shuffle_epi32(r, 0x4E));
    r = _mm_or_si128(r, _mm_shuffle_epi32(r, 0xB1));
    return static_cast<wordkey::Key32>(_mm_cvtsi128_si32(r));
  }
#endif
  // Readable bytes past the sentinel: a line starting anywhere up to it can be
  // looked at 16 bytes at a time (and copied so, see DictionaryBuilder::AddRead),
  // and so can the 16 bytes after a line's end.
  static constexpr std::size_t kLookAhead = 16;

  // The line of `length` bytes at pos_, whose end is known to lie before end_;
  // steps past it and its line end.
  bool TakeLine(std::string_view& line, std::size_t length) {
    line = {buf_.data() + pos_, length};
    pos_ += length;
    const char end = buf_[pos_++];
    if (end == '\r') {
      if (pos_ < end_) {
        if (buf_[pos_] == '\n') ++pos_;
      } else {
        skipLf_ = true;
      }
    }
    return true;
  }
  bool NextSlow(std::string_view& line, wordkey::Key32& letters);
  // Moves the unread rest to the front and reads more after it. False when
  // nothing more could be read (end of file or error).
  bool Fill();
  // Reads up to `bytes` bytes to `to`: the count, 0 at the end, -1 on error.
  long ReadSome(char* to, std::size_t bytes);
  void Rewind();

  int fd_ = -1;
  std::string name_;
  std::uint64_t size_ = 0;
  std::size_t block_;
  PageBuffer<char> buf_;  // unread bytes are buf_[pos_, end_); buf_[end_] is '\n'
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::uint64_t read_ = 0;  // bytes read from the file
  bool atEnd_ = true;
  bool skipLf_ = false;  // the last block ended in CR: an LF starting the next belongs to it
  bool atStart_ = true;  // nothing read yet: a byte-order mark may come
  bool eightBit_ = false;
  PageBuffer<char> raw_;  // 8-bit bytes as read, before they become UTF-8
  std::string error_;
};

// A loaded word list: the words grouped by first letter in the order of the
// letters' code points (a to z, then any letters past z), in file order
// within each letter; the first-letter index; and each word's key (WordKey.h).
struct Dictionary {
  WordList words{0};
  PageBuffer<wordkey::Key32> keys;
  // Slot c is where the words of letter c (a to z) begin, slot 26 where they
  // end: the count, unless words begin with letters past z. A letter with no
  // words begins where the next letter's words begin, so its range is empty
  // and every other range exact.
  std::array<std::int32_t, 27> index{};
  // The letters past z that begin words, in code point order, each with its
  // words; they follow the words of a to z.
  std::vector<LetterRange> wide;
};

// DictionaryBuilder: collects the words of a word list line by line and makes
// a Dictionary of them.
//
// Lines are UTF-8. A word is a line that begins with a lower-case letter of
// any alphabet (a to z, é, ß, я, ...), kept in normal form C, so that a list
// saved decomposed finds what its composed copy finds; every other line
// (empty, capitalised, punctuation) is not a word and is not counted. A line
// that is not UTF-8 is refused as such (notText): the caller decides what the
// file is. It keeps the words in file order and notices whether the file was
// grouped by first letter in code point order; if not, Finish groups them. It
// does not read files and knows nothing of the window.
class DictionaryBuilder {
 public:
  enum class Added : std::uint8_t { word, notAWord, full, notText };

  DictionaryBuilder() { MakeTables(); }

  // Sizes the storage for a file of `fileBytes` bytes at most, so reading it
  // never reallocates; the unused rest is given back by Finish.
  void Reserve(std::uint64_t fileBytes);

  Added Add(std::string_view line) { return Add(line, wordkey::Gather(line)); }
  // The same, with the line's letter set already known.
  Added Add(std::string_view line, wordkey::Key32 letters) { return AddWord<false>(line, letters); }
  // The same, for a line with at least kReadAhead readable bytes from its start
  // and from its end (LineReader's lines have them): a short word is then
  // copied with one fixed-size move whatever its length, so the copy has no
  // branch to mispredict.
  static constexpr std::size_t kReadAhead = 16;
  Added AddRead(std::string_view line, wordkey::Key32 letters) {
    return AddWord<true>(line, letters);
  }

  // How AddLines ended.
  enum class Read : std::uint8_t { end, stopped, full, notText };
  // Adds the words of the lines `file` has left, until its end or a read error
  // (file.Error() tells them apart), or until the list is full. After every 100
  // words `progress` is called; when it returns false the reading stops there.
  // A line that is not UTF-8 makes the file 8-bit text: every word taken so far
  // is dropped and the file is read again from its start as such (the count
  // starts again too). The letters are gathered as CurrentLetterGathering() says.
  Read AddLines(LineReader& file, const std::function<bool()>& progress);

  std::int32_t Count() const { return count_; }
  // Hands the words over, grouped and indexed; the builder is empty afterwards.
  // Grouping a long unsorted list takes a while: `serve`, if given, is called
  // every few hundred words meanwhile, so the window can serve its events.
  Dictionary Finish(const std::function<void()>& serve = {});

  // The word count is a signed 32-bit figure and word offsets are 32-bit.
  static constexpr std::int32_t kMaxWords = 2147483647;
  static constexpr std::uint64_t kMaxChars = 4294967295u;

 private:
  template <bool kAvx2>
  Read AddLinesWith(LineReader& file, const std::function<bool()>& progress);
  Read AddLinesPortable(LineReader& file, const std::function<bool()>& progress);
#if TARNWICK_AVX2_GATHERING
  Read AddLinesAvx2(LineReader& file, const std::function<bool()>& progress);
#endif

  template <bool kPadded>
  Added AddWord(std::string_view line, wordkey::Key32 letters) {
    const unsigned letter = line.empty() ? 26u : static_cast<unsigned char>(line[0]) - 'a';
    if (letter >= 26 || (letters & wordkey::kWide) != 0) [[unlikely]] {
      // A line past ASCII: its characters must be read. Any other line that
      // does not begin with a to z begins with no letter at all.
      return (letters & wordkey::kWide) != 0 ? AddWide(line, letters, kPadded) : Added::notAWord;
    }
    const std::size_t length = line.size();
    if (count_ == kMaxWords || chars_ + length > kMaxChars) return Added::full;
    const std::size_t room = kPadded && length < kReadAhead ? kReadAhead : length;
    if (chars_ + room > charBuf_.capacity() || static_cast<std::size_t>(count_) + 2 > WordRoom()) {
      Grow(room);
    }
    if (kPadded && length <= kReadAhead) {
      std::memcpy(charBuf_.data() + chars_, line.data(), kReadAhead);
    } else {
      CopyWord(charBuf_.data() + chars_, line);
    }
    keys_[static_cast<std::size_t>(count_)] = wordkey::FromLetters(letters, length);
    chars_ += length;
    offsets_[static_cast<std::size_t>(++count_)] = static_cast<std::uint32_t>(chars_);
    grouped_ &= letter >= last_;  // no branch: an unsorted file would mispredict it half the time
    last_ = letter;
    ++perLetter_[letter];
    return Added::word;
  }

  // Faults in the next 2 MB page of one of the three buffers ahead of the
  // writing, when one is needed within kTouchLead words and none was faulted
  // in the last kTouchSpacing words. A fresh huge page can cost several
  // milliseconds on a virtual machine, and offsets and keys would otherwise
  // need theirs at the same word: spaced out, no two fall between the same two
  // rounds of events. Pages the rest of the file will likely not need are
  // left alone.
  void TouchAhead(const LineReader& file);
  static constexpr std::size_t kTouchLead = 131072;
  static constexpr std::size_t kTouchSpacing = 32768;

  // How many words' offsets and keys there is room for, counting the leading
  // offset 0. Either array may have less room than the other when a reserve
  // was only partly granted.
  std::size_t WordRoom() const {
    return std::min(offsets_.capacity(), keys_.capacity() + 1);
  }

  // Copies a short word with two overlapping fixed-size moves instead of a
  // call: most words are 4 to 16 characters long.
  static void CopyWord(char* to, std::string_view word) {
    const char* from = word.data();
    const std::size_t n = word.size();
    if (n >= 8 && n <= 16) {
      std::uint64_t head, tail;
      std::memcpy(&head, from, 8);
      std::memcpy(&tail, from + n - 8, 8);
      std::memcpy(to, &head, 8);
      std::memcpy(to + n - 8, &tail, 8);
    } else if (n >= 4 && n < 8) {
      std::uint32_t head, tail;
      std::memcpy(&head, from, 4);
      std::memcpy(&tail, from + n - 4, 4);
      std::memcpy(to, &head, 4);
      std::memcpy(to + n - 4, &tail, 4);
    } else {
      std::memcpy(to, from, n);
    }
  }
  // Adds a line that holds a byte of 0x80 or more; `gathered` its bytes as the
  // gathering tables see them. With `padded`, 16 bytes past the line's end can
  // be read too (LineReader's lines have them).
  [[gnu::noinline]] Added AddWide(std::string_view line, wordkey::Key32 gathered, bool padded);
  // Makes the look-up table AddWide uses, once for the program.
  static void MakeTables();
  // The slot of a letter past z: 26 on, in the order the letters came.
  std::size_t WideSlot(char32_t letter);
  // Where the words of each slot go: a to z in order, then the letters past z
  // in code point order (see Finish).
  std::vector<std::size_t> SlotOrder() const;
  // Makes room for at least one more word of `length` characters.
  void Grow(std::size_t length);
  // Lays the words out grouped by first letter, for a file that was not.
  void Regroup(Dictionary& d, const std::function<void()>& serve);
  // Puts the words of letters past z after the others, each kind in file order.
  void PutWideLast();
  // Forgets the words, keeping the buffers for a new reading of the file.
  void Forget();
  void Clear();

  // Plain buffers filled in place, handed to a WordList by Finish:
  // charBuf_[0, chars_) holds the words back to back, offsets_[0, count_]
  // holds 0 and where each word ends, keys_[0, count_) each word's key.
  PageBuffer<char> charBuf_;
  PageBuffer<std::uint32_t> offsets_;
  PageBuffer<wordkey::Key32> keys_;
  std::size_t chars_ = 0;
  std::int32_t count_ = 0;
  std::array<std::int32_t, 26> perLetter_{};
  // The first letter of the last word of a to z, 0 to 25, and whether those
  // words came grouped by it.
  unsigned last_ = 0;
  bool grouped_ = true;
  // The same for the words of letters past z, by code point, and where the
  // first of them came and how many there are. A list sorted the way its
  // language sorts (é among the e's, ñ after n) has both kinds grouped but
  // mixed: then only the words past z need moving (PutWideLast).
  char32_t lastWide_ = 0;
  bool wideGrouped_ = true;
  std::int32_t firstWideAt_ = 0;
  std::int32_t wideWords_ = 0;
  // The letters past z that began words so far, in the order they came, with
  // their slots (26 on) and word counts.
  std::vector<char32_t> wideLetters_;
  std::vector<std::int32_t> perWide_;
  std::unordered_map<char32_t, std::size_t> wideSlots_;
  char32_t slotLetter_ = 0;  // the letter of the last WideSlot answer, and its slot
  std::size_t lastWideSlot_ = 0;
  // Bytes of charBuf_, offsets_ and keys_ faulted in by TouchAhead, and the
  // count when it last did.
  std::array<std::size_t, 3> touched_{};
  std::size_t lastTouch_ = 0;
};
