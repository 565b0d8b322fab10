#pragma once

// The UTF-8 short-line kernel: reads a line past ASCII of up to 32 bytes
// whose characters take one or two bytes each (the alphabets of Europe), the
// common case of a word list in such an alphabet, with SSE2.
//
// Its bytes are classified 16 at a time (two-byte leads, continuations, and
// anything else past ASCII, which it leaves to the portable reading), and each
// two-byte character costs one look-up in a table of the key bits and
// normal-form answers of all of them, made once from the program's text
// rules. It is part of the SSE2 and AVX2 kernels (Sse2.h, Avx2.h); it does not
// find line ends, read longer lines, or decide what a word is.

#if defined(__SSE2__)

#include <emmintrin.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/WordKey.h"

namespace utf8short {

// For each two-byte character (U+0080 to U+07FF, by the 11 bits its bytes
// carry): its key bits, and wordkey::kWide when normal form C may change it or
// join it to the character before.
inline std::array<wordkey::Key32, 0x800> twoByteChars;

// Makes twoByteChars, once for the program, from the same rules as the
// portable reading uses.
void MakeTables();

// As LineKernel::ScanWide, for a line of up to 32 bytes with 16 readable bytes
// past its end. False when the line is not of the kind described above (it
// may still be UTF-8: the caller reads it the portable way then).
[[gnu::always_inline]] inline bool Scan(std::string_view w, wordkey::Key32 gathered,
                                        std::size_t& chars, wordkey::Key32& letters, bool& normal) {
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

}  // namespace utf8short

#endif
