#pragma once

// Avx2Kernel: the line kernel for x86-64 CPUs with AVX2 (kernels/LineKernel.h).
//
// It reads the 32 bytes from a line's start at once and works them out
// without a branch, whatever alphabet the line is in: its end (the first LF
// or CR), which bytes are ASCII, which begin a two-byte character and which
// continue one; each byte's bit number (a-z 0-25, A-Z 26, any other ASCII
// character 27; a two-byte character its code point mod 26 on its first byte
// and 27 on its second, decoded in registers; past the line none); the bits
// ORed together; the characters counted; and whether a two-byte character is
// one normal form C may change (a conservative test, by table look-ups on the
// nibbles of its two bytes). Longer lines, characters of three or four bytes
// and bad UTF-8 are rare. A block all in ASCII is read 16 bytes at a time
// (AsciiLine), each short line's letters gathered in registers. It is
// compiled for x86-64 with GCC or Clang, which can build code for AVX2 inside
// a program built for any x86-64 CPU (TARNWICK_AVX2_KERNEL; defining it as 0
// leaves it out); the load runs it only where the CPU has AVX2 (CpuRunsAvx2).

#if !defined(TARNWICK_AVX2_KERNEL)
#if defined(__x86_64__) && defined(__GNUC__)
#define TARNWICK_AVX2_KERNEL 1
#else
#define TARNWICK_AVX2_KERNEL 0
#endif
#endif

#if TARNWICK_AVX2_KERNEL

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "lists/kernels/LetterBits.h"
#include "lists/kernels/LineKernel.h"
#include "lists/kernels/Portable.h"

// The instruction sets the kernel is compiled for; code that inlines it
// must be compiled for them too (its row in LineKernelTable.h).
#define TARNWICK_AVX2_TARGET "avx2,popcnt"

namespace avx2kernel {

using Row = signed char[32];

// Every byte of `row` `b`.
constexpr void Fill(Row& row, int b) {
  for (signed char& x : row) x = static_cast<signed char>(b);
}
// `part` over and over along `row`.
constexpr void Repeat(Row& row, std::initializer_list<int> part) {
  std::size_t i = 0;
  while (i < 32) {
    for (int b : part) row[i++] = static_cast<signed char>(b);
  }
}

// The kernel's constants, each 32 bytes.
struct alignas(32) Constants {
  Row lf, cr, lastCont, lastLead, beforeLead, a, other, capitalA, z, brace, nibble, beforeD, fromC,
      fromD, low6, twice26, once26, iota, byLeadHigh, byLeadLow, byNextHigh, byNextLow;
};
constexpr Constants MakeConstants() {
  Constants k{};
  // As signed bytes: BF is the last continuation byte, C1 the byte before the
  // first lead of a two-byte character, DF its last.
  Fill(k.lf, '\n');
  Fill(k.cr, '\r');
  Fill(k.lastCont, -65);
  Fill(k.beforeLead, -63);
  Fill(k.lastLead, -33);
  Fill(k.a, 'a');
  Fill(k.other, 27);
  Fill(k.capitalA, 'A');
  Fill(k.z, 25);
  Fill(k.brace, '{');
  Fill(k.low6, 0x3F);
  Fill(k.nibble, 0x0F);
  Fill(k.beforeD, -49);  // CF
  // 64 x mod 26 for the lead C0 + x, and for D0 + x; look-ups work on each
  // 16-byte half, so each table comes twice.
  Repeat(k.fromC, {0, 12, 24, 10, 22, 8, 20, 6, 18, 4, 16, 2, 14, 0, 12, 24});
  Repeat(k.fromD, {10, 22, 8, 20, 6, 18, 4, 16, 2, 14, 0, 12, 24, 10, 22, 8});
  Fill(k.twice26, 52);
  Fill(k.once26, 26);
  for (int i = 0; i < 32; ++i) k.iota[i] = static_cast<signed char>(i);
  // Class bits of the two-byte characters normal form C may change. Bit 0:
  // first byte CC or CD (combining marks, some Greek); 1: CE 87; 2: D2 83
  // to D2 87; 3: D6 90 to D6 BF (Hebrew points); 4: D7 to DF (Hebrew,
  // Arabic, Syriac, N'Ko). By the high and the low nibble of each byte.
  Repeat(k.byLeadHigh, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 28, 0, 0});
  Repeat(k.byLeadLow, {0, 0, 4, 0, 0, 0, 8, 16, 16, 16, 16, 16, 17, 17, 18, 16});
  Repeat(k.byNextHigh, {0, 0, 0, 0, 0, 0, 0, 0, 23, 25, 25, 25, 0, 0, 0, 0});
  Repeat(k.byNextLow, {25, 25, 25, 29, 29, 29, 29, 31, 25, 25, 25, 25, 25, 25, 25, 25});
  return k;
}
inline constexpr Constants kConstants = MakeConstants();

}  // namespace avx2kernel

struct Avx2Kernel {
  static constexpr const char* kName = "avx2";

  [[gnu::target(TARNWICK_AVX2_TARGET)]] static std::size_t Line(const unsigned char* p,
                                                                LineFacts& facts) {
    // The compiler is not told the constants' values: it would rebuild each
    // one from an immediate on every line instead of reading it where used.
    const avx2kernel::Constants* constants = &avx2kernel::kConstants;
    asm("" : "+r"(constants));
    const avx2kernel::Constants& k = *constants;
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const auto ends = static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_or_si256(_mm256_cmpeq_epi8(v, Load(k.lf)), _mm256_cmpeq_epi8(v, Load(k.cr)))));
    if (ends == 0) [[unlikely]] {
      facts.rare = true;  // 32 bytes or more, for the text rules
      return PortableKernel::End(p);
    }
    const auto length = static_cast<unsigned>(__builtin_ctz(ends));
    const std::uint32_t in = (std::uint32_t{1} << length) - 1;
    // Each byte's successor, for the second byte of a two-byte character.
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));

    // As signed bytes, continuation bytes (80 to BF) are -128 to -65, and the
    // first bytes of two-byte characters (C2 to DF) -62 to -33.
    const __m256i notCont = _mm256_cmpgt_epi8(v, Load(k.lastCont));
    const __m256i isLead = _mm256_andnot_si256(_mm256_cmpgt_epi8(v, Load(k.lastLead)),
                                               _mm256_cmpgt_epi8(v, Load(k.beforeLead)));
    const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(v)) & in;
    const auto conts = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(notCont)) & in;
    const auto leads = static_cast<std::uint32_t>(_mm256_movemask_epi8(isLead)) & in;

    const __m256i n = BitNumbers(v, next, isLead, length, k);
    facts.letters = OrAll(
        _mm256_or_si256(BitsOf(_mm256_castsi256_si128(n)), BitsOf(_mm256_extracti128_si256(n, 1))));
    facts.chars = length - static_cast<std::uint32_t>(__builtin_popcount(conts));
    facts.first = p[0] < 0x80 ? p[0] : (char32_t{p[0] & 0x1Fu} << 6) | (p[1] & 0x3Fu);
    // Every byte past ASCII a lead of a two-byte character or its
    // continuation, each lead followed by one, and none normal form C may change.
    facts.rare = (high != (leads | conts)) | ((leads << 1) != conts) |
                 ((MayChange(v, next, k) & leads) != 0);
    return length;
  }

  // An ASCII line of up to 31 bytes, the common case, is found with one or
  // two 16-byte comparisons and its letters gathered without a branch: a loop
  // that stops at the line end mispredicts its exit once a line, which costs
  // more than the rest of the work on the line. Longer lines are left to the
  // portable kernel.
  [[gnu::target(TARNWICK_AVX2_TARGET)]] static std::size_t AsciiLine(const unsigned char* p,
                                                                     LineFacts& facts) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned ends = LineEnds(chunk);
    unsigned length;
    wordkey::Key32 letters;
    if (ends != 0) {
      length = static_cast<unsigned>(__builtin_ctz(ends));
      letters = First(chunk, length);
    } else {
      // The line goes on past these 16 bytes, so the next 16 can be read
      // (see kLineLookAhead).
      const __m128i more = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
      const unsigned moreEnds = LineEnds(more);
      if (moreEnds == 0) return PortableKernel::AsciiLine(p, facts);
      length = 16 + static_cast<unsigned>(__builtin_ctz(moreEnds));
      letters = First(chunk, 16) | First(more, length - 16);
    }
    facts.letters = letters;
    facts.chars = length;
    facts.first = p[0];
    facts.rare = false;
    return length;
  }

  // Thirty-two bytes at a time.
  [[gnu::target(TARNWICK_AVX2_TARGET)]] static bool AllAscii(const unsigned char* p,
                                                             std::size_t n) {
    __m256i any = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
      any = _mm256_or_si256(any, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)));
    }
    return _mm256_movemask_epi8(any) == 0 && PortableKernel::AllAscii(p + i, n - i);
  }

 private:
  // The letter set of the first `length` (up to 16) bytes of `chunk`, as
  // wordkey::kBits has it: each byte is turned into its bit
  // number (a-z 0-25, A-Z 26, any other 27; past the line one that shifts the
  // bit out), then into its bit, and the bits are ORed together.
  [[gnu::target(TARNWICK_AVX2_TARGET)]] static wordkey::Key32 First(__m128i chunk,
                                                                    unsigned length) {
    const __m128i lower = _mm_sub_epi8(chunk, _mm_set1_epi8('a'));
    const __m128i upper = _mm_sub_epi8(chunk, _mm_set1_epi8('A'));
    const __m128i last = _mm_set1_epi8(25);
    const __m128i isLower = _mm_cmpeq_epi8(_mm_min_epu8(lower, last), lower);
    const __m128i isUpper = _mm_cmpeq_epi8(_mm_min_epu8(upper, last), upper);
    const __m128i other = _mm_blendv_epi8(_mm_set1_epi8(27), _mm_set1_epi8(26), isUpper);
    const __m128i inLine =
        _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(length)),
                       _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    // 255 past the line: a shift by 32 or more gives 0.
    const __m128i shift = _mm_or_si128(_mm_blendv_epi8(other, lower, isLower),
                                       _mm_xor_si128(inLine, _mm_set1_epi8(-1)));
    return OrAll(BitsOf(shift));
  }

  // Line's parts, each inlined into it (always_inline: the load's per-line
  // loop must make no call).

  // Each of the line's 32 bytes as its bit number: a-z 0-25, A-Z 26, any
  // other ASCII byte 27; a two-byte character its code point mod 26 on its
  // lead and 27 on its continuation; 255 past the line's `length` bytes.
  [[gnu::target(TARNWICK_AVX2_TARGET), gnu::always_inline]] static __m256i BitNumbers(
      __m256i v, __m256i next, __m256i isLead, unsigned length, const avx2kernel::Constants& k) {
    // Bit numbers of ASCII bytes: v - 'a' is 0 to 25 for a to z; capped at
    // 27 it is 27 for every other byte but '{' (26) and A to Z (224 to 249,
    // so 27), which are put right. Bytes of 0x80 or more, continuation bytes
    // among them, get 27.
    const __m256i lower = _mm256_sub_epi8(v, Load(k.a));
    __m256i n = _mm256_min_epu8(lower, Load(k.other));
    const __m256i upper = _mm256_sub_epi8(v, Load(k.capitalA));
    const __m256i isUpper = _mm256_cmpeq_epi8(_mm256_min_epu8(upper, Load(k.z)), upper);
    n = _mm256_add_epi8(n, isUpper);                              // 27 - 1
    n = _mm256_sub_epi8(n, _mm256_cmpeq_epi8(v, Load(k.brace)));  // 26 + 1
    // A two-byte character's code point is 64 (lead & 0x1F) + (next & 0x3F);
    // mod 26 that is (64 (lead & 0x1F) mod 26, by look-up) + (next & 0x3F),
    // less 52 and then 26 where it is that much.
    const __m256i leadLow = _mm256_and_si256(v, Load(k.nibble));
    const __m256i isD = _mm256_cmpgt_epi8(v, Load(k.beforeD));  // D0 and up
    __m256i mod =
        _mm256_add_epi8(_mm256_blendv_epi8(_mm256_shuffle_epi8(Load(k.fromC), leadLow),
                                           _mm256_shuffle_epi8(Load(k.fromD), leadLow), isD),
                        _mm256_and_si256(next, Load(k.low6)));
    mod = _mm256_min_epu8(mod, _mm256_sub_epi8(mod, Load(k.twice26)));
    mod = _mm256_min_epu8(mod, _mm256_sub_epi8(mod, Load(k.once26)));
    n = _mm256_blendv_epi8(n, mod, isLead);
    // 255 past the line: a shift by 32 or more gives 0.
    return _mm256_or_si256(
        n, _mm256_cmpgt_epi8(Load(k.iota), _mm256_set1_epi8(static_cast<char>(length - 1))));
  }

  // A bit for each byte whose two-byte character, if it leads one, normal
  // form C may change, or more: each class bit is set only where all four
  // nibbles of it and the byte after allow it (Constants).
  [[gnu::target(TARNWICK_AVX2_TARGET), gnu::always_inline]] static std::uint32_t MayChange(
      __m256i v, __m256i next, const avx2kernel::Constants& k) {
    const __m256i nibble = Load(k.nibble);
    const __m256i risk = _mm256_and_si256(
        _mm256_and_si256(_mm256_shuffle_epi8(Load(k.byLeadHigh),
                                             _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble)),
                         _mm256_shuffle_epi8(Load(k.byLeadLow), _mm256_and_si256(v, nibble))),
        _mm256_and_si256(_mm256_shuffle_epi8(Load(k.byNextHigh),
                                             _mm256_and_si256(_mm256_srli_epi16(next, 4), nibble)),
                         _mm256_shuffle_epi8(Load(k.byNextLow), _mm256_and_si256(next, nibble))));
    return ~static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(risk, _mm256_setzero_si256())));
  }

  // Each of 16 bit numbers into its bit, eight to a half.
  [[gnu::target(TARNWICK_AVX2_TARGET), gnu::always_inline]] static __m256i BitsOf(__m128i n) {
    const __m256i one = _mm256_set1_epi32(1);
    return _mm256_or_si256(_mm256_sllv_epi32(one, _mm256_cvtepu8_epi32(n)),
                           _mm256_sllv_epi32(one, _mm256_cvtepu8_epi32(_mm_unpackhi_epi64(n, n))));
  }
  // All the bits of `bits` ORed into one key.
  [[gnu::target(TARNWICK_AVX2_TARGET), gnu::always_inline]] static wordkey::Key32 OrAll(
      __m256i bits) {
    __m128i r = _mm_or_si128(_mm256_castsi256_si128(bits), _mm256_extracti128_si256(bits, 1));
    r = _mm_or_si128(r, _mm_shuffle_epi32(r, 0x4E));
    r = _mm_or_si128(r, _mm_shuffle_epi32(r, 0xB1));
    return static_cast<wordkey::Key32>(_mm_cvtsi128_si32(r));
  }

  // A bit for each LF or CR among the 16 bytes.
  [[gnu::target(TARNWICK_AVX2_TARGET)]] static unsigned LineEnds(__m128i chunk) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r')))));
  }
  [[gnu::target(TARNWICK_AVX2_TARGET)]] static __m256i Load(const signed char (&row)[32]) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(row));
  }
};

// Whether this CPU runs the AVX2 kernel: also false where the system does not
// save the AVX registers.
inline bool CpuRunsAvx2() {
  static const bool has =
      __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("popcnt") != 0;
  return has;
}

#endif
