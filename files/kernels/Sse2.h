#pragma once

// Sse2Kernel: the line kernel for any x86-64 CPU (SSE2 is part of x86-64),
// and LinesBy16, the way of finding short lines that it shares with the AVX2
// kernel (kernels/LineKernel.h).
//
// A line of up to 31 bytes, the common case, is found with one or two 16-byte
// comparisons and its letters gathered without a branch: a loop that stops at
// the line end mispredicts its exit once a line, which costs more than the
// rest of the work on the line. Longer lines, rare in a word list, are left to
// the portable kernel, and so are lines past ASCII that Utf8Short.h cannot
// read. Built only where the compiler targets SSE2 (TARNWICK_SSE2_KERNEL).

#if defined(__SSE2__)
#define TARNWICK_SSE2_KERNEL 1

#include <emmintrin.h>

#include <cstddef>
#include <string_view>

#include "files/WordKey.h"
#include "files/kernels/Portable.h"
#include "files/kernels/Utf8Short.h"

// The line kernel made of `Gather`, which gives the letter set of the first
// `length` (up to 16) bytes of a 16-byte chunk read from `p`.
template <typename Gather>
struct LinesBy16 {
  static void Prepare() { utf8short::MakeTables(); }

  [[gnu::always_inline]] static std::size_t Line(const unsigned char* p, wordkey::Key32& letters) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned ends = LineEnds(chunk);
    if (ends != 0) {
      const auto length = static_cast<unsigned>(__builtin_ctz(ends));
      letters = Gather::First(p, chunk, length);
      return length;
    }
    // Up to 31 bytes, as words of other alphabets often are, with a second
    // comparison. The line goes on past these 16 bytes, so the next 16 can be
    // read (see kLineLookAhead).
    const __m128i more = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const unsigned moreEnds = LineEnds(more);
    if (moreEnds != 0) {
      const auto length = 16 + static_cast<unsigned>(__builtin_ctz(moreEnds));
      letters = Gather::First(p, chunk, 16) | Gather::First(p + 16, more, length - 16);
      return length;
    }
    return PortableKernel::Line(p, letters);
  }

  [[gnu::always_inline]] static bool ScanWide(std::string_view line, wordkey::Key32 gathered,
                                              std::size_t& chars, wordkey::Key32& letters,
                                              bool& normal) {
    return utf8short::Scan(line, gathered, chars, letters, normal) ||
           PortableKernel::ScanWide(line, gathered, chars, letters, normal);
  }

 private:
  // A bit for each LF or CR among the 16 bytes.
  static unsigned LineEnds(__m128i chunk) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r')))));
  }
};

// Sixteen look-ups in wordkey::kBits, the bytes past the line masked out.
struct TableGather {
  [[gnu::always_inline]] static wordkey::Key32 First(const unsigned char* p, __m128i /*chunk*/,
                                                     unsigned length) {
    wordkey::Key32 mask = 0;
    for (unsigned i = 0; i < 16; ++i) {
      mask |= wordkey::kBits[p[i]] & (i < length ? ~wordkey::Key32{0} : 0);
    }
    return mask;
  }
};

struct Sse2Kernel : LinesBy16<TableGather> {
  static constexpr const char* kName = "sse2";
};

#else
#define TARNWICK_SSE2_KERNEL 0
#endif
