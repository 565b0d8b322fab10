#pragma once

// Sse2Kernel: the line kernel for any x86-64 CPU, SSE2 being part of x86-64
// (kernels/LineKernel.h).
//
// It works a line out as the AVX2 kernel does, without a branch and the same
// way for ASCII and UTF-8, on the 32 bytes from the line's start as two halves
// of 16, with what SSE2 has: comparisons and masks instead of blends and
// look-ups, the code point mod 26 of a two-byte character by arithmetic, a
// bit number into its bit through the exponent of a float, and a conservative
// test by comparisons for the two-byte characters normal form C may change.
// Longer lines, characters of three or four bytes and bad UTF-8 are rare.
// Built only where the compiler targets SSE2 (TARNWICK_SSE2_KERNEL).

#if defined(__SSE2__)
#define TARNWICK_SSE2_KERNEL 1

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "files/WordKey.h"
#include "files/kernels/ByteRows.h"
#include "files/kernels/LineKernel.h"
#include "files/kernels/Portable.h"

// An ASCII line of up to 31 bytes, the common case, found with one or two
// 16-byte comparisons and its letters gathered by `Gather` (the letter set of
// the first `length`, up to 16, bytes of a 16-byte chunk read from `p`)
// without a branch: a loop that stops at the line end mispredicts its exit
// once a line, which costs more than the rest of the work on the line. Longer
// lines are left to the portable kernel. Shared with the AVX2 kernel.
template <typename Gather>
struct AsciiBy16 {
  [[gnu::always_inline]] static std::size_t Line(const unsigned char* p, LineFacts& facts) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned ends = LineEnds(chunk);
    if (ends != 0) {
      const auto length = static_cast<unsigned>(__builtin_ctz(ends));
      return Done(p, Gather::First(p, chunk, length), length, facts);
    }
    // Up to 31 bytes with a second comparison. The line goes on past these
    // 16 bytes, so the next 16 can be read (see kLineLookAhead).
    const __m128i more = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const unsigned moreEnds = LineEnds(more);
    if (moreEnds != 0) {
      const auto length = 16 + static_cast<unsigned>(__builtin_ctz(moreEnds));
      return Done(p, Gather::First(p, chunk, 16) | Gather::First(p + 16, more, length - 16), length,
                  facts);
    }
    return PortableKernel::AsciiLine(p, facts);
  }

 private:
  // A bit for each LF or CR among the 16 bytes.
  static unsigned LineEnds(__m128i chunk) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r')))));
  }
  static std::size_t Done(const unsigned char* p, wordkey::Key32 letters, unsigned length,
                          LineFacts& facts) {
    facts.letters = letters;
    facts.chars = length;
    facts.first = p[0];
    facts.rare = false;
    return length;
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

namespace sse2kernel {

// The kernel's constants, 16 bytes each.
struct alignas(16) Constants {
  using Row = signed char[16];
  Row lf, cr, lastCont, beforeLead, lastLead, a, other, capitalA, z, brace, low5, thirteen, low6,
      less104, less52, less26, cc, cd, ce, x87, d2, x82, x88, d6, x8f, iota1, iota17, bias;
};
constexpr Constants MakeConstants() {
  Constants k{};
  FillClassRows(k);
  Fill(k.low5, 0x1F);
  Fill(k.thirteen, 13);
  Fill(k.less104, 104);
  Fill(k.less52, 52);
  Fill(k.less26, 26);
  Fill(k.cc, -52);  // CC
  Fill(k.cd, -51);  // CD
  Fill(k.ce, -50);  // CE
  Fill(k.x87, -121);
  Fill(k.d2, -46);  // D2
  Fill(k.x82, -126);
  Fill(k.x88, -120);
  Fill(k.d6, -42);  // D6
  Fill(k.x8f, -113);
  for (int i = 0; i < 16; ++i) {
    k.iota1[i] = static_cast<signed char>(i + 1);
    k.iota17[i] = static_cast<signed char>(i + 17);
  }
  Fill(k.bias, 127);
  return k;
}
inline constexpr Constants kConstants = MakeConstants();

}  // namespace sse2kernel

struct Sse2Kernel {
  static constexpr const char* kName = "sse2";

  [[gnu::always_inline]] static std::size_t Line(const unsigned char* p, LineFacts& facts) {
    // The compiler is not told the constants' values: it would build each
    // one from an immediate on every line (SSE2 has no broadcast) instead of
    // reading it where used.
    const sse2kernel::Constants* constants = &sse2kernel::kConstants;
    asm("" : "+r"(constants));
    const sse2kernel::Constants& k = *constants;
    const Half a = Classify(p, k);
    const Half b = Classify(p + 16, k);
    const std::uint32_t ends = a.ends | b.ends << 16;
    if (ends == 0) [[unlikely]] {
      facts.rare = true;  // 32 bytes or more, for the text rules
      return PortableKernel::End(p);
    }
    const auto length = static_cast<unsigned>(__builtin_ctz(ends));
    const std::uint32_t in = (std::uint32_t{1} << length) - 1;
    const std::uint32_t high = (a.high | b.high << 16) & in;
    const std::uint32_t conts = (a.conts | b.conts << 16) & in;
    const std::uint32_t leads = (a.leads | b.leads << 16) & in;
    const std::uint32_t risky = (a.risky | b.risky << 16) & leads;
    // 255 past the line, which the float below turns into no bit.
    const __m128i length0 = _mm_set1_epi8(static_cast<char>(length));
    const __m128i past0 = _mm_cmpgt_epi8(Load(k.iota1), length0);
    const __m128i past1 = _mm_cmpgt_epi8(Load(k.iota17), length0);
    __m128i r = _mm_or_si128(Bits(_mm_or_si128(a.n, past0), k), Bits(_mm_or_si128(b.n, past1), k));
    r = _mm_or_si128(r, _mm_shuffle_epi32(r, 0x4E));
    r = _mm_or_si128(r, _mm_shuffle_epi32(r, 0xB1));

    facts.letters = static_cast<wordkey::Key32>(_mm_cvtsi128_si32(r));
    facts.chars = length - Count(conts);
    facts.first = p[0] < 0x80 ? p[0] : (char32_t{p[0] & 0x1Fu} << 6) | (p[1] & 0x3Fu);
    // Every byte past ASCII a lead of a two-byte character or its
    // continuation, each lead followed by one, and none normal form C may change.
    facts.rare = (high != (leads | conts)) | ((leads << 1) != conts) | (risky != 0);
    return length;
  }

  [[gnu::always_inline]] static std::size_t AsciiLine(const unsigned char* p, LineFacts& facts) {
    return AsciiBy16<TableGather>::Line(p, facts);
  }

  // Sixteen bytes at a time.
  static bool AllAscii(const unsigned char* p, std::size_t n) {
    __m128i any = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
      any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    }
    return _mm_movemask_epi8(any) == 0 && PortableKernel::AllAscii(p + i, n - i);
  }

 private:
  // What the 16 bytes at `p` hold, a bit a byte, and each byte's bit number
  // as Avx2Kernel has it.
  struct Half {
    std::uint32_t ends, high, conts, leads, risky;
    __m128i n;
  };

  [[gnu::always_inline]] static Half Classify(const unsigned char* p,
                                              const sse2kernel::Constants& k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    // As signed bytes, continuation bytes (80 to BF) are -128 to -65, and the
    // first bytes of two-byte characters (C2 to DF) -62 to -33.
    const __m128i notCont = _mm_cmpgt_epi8(v, Load(k.lastCont));
    const __m128i isLead = _mm_andnot_si128(_mm_cmpgt_epi8(v, Load(k.lastLead)),
                                            _mm_cmpgt_epi8(v, Load(k.beforeLead)));
    Half h;
    h.ends = static_cast<std::uint32_t>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(v, Load(k.lf)), _mm_cmpeq_epi8(v, Load(k.cr)))));
    h.high = static_cast<std::uint32_t>(_mm_movemask_epi8(v));
    h.conts = static_cast<std::uint32_t>(_mm_movemask_epi8(notCont)) ^ 0xFFFFu;
    h.leads = static_cast<std::uint32_t>(_mm_movemask_epi8(isLead));

    // Bit numbers of ASCII bytes as Avx2Kernel works them out; bytes of 0x80
    // or more get 27.
    const __m128i lower = _mm_sub_epi8(v, Load(k.a));
    __m128i n = _mm_min_epu8(lower, Load(k.other));
    const __m128i upper = _mm_sub_epi8(v, Load(k.capitalA));
    n = _mm_add_epi8(n, _mm_cmpeq_epi8(_mm_min_epu8(upper, Load(k.z)), upper));
    n = _mm_sub_epi8(n, _mm_cmpeq_epi8(v, Load(k.brace)));
    // A two-byte character's code point mod 26: 64 x + y with x = lead & 0x1F
    // and y = next & 0x3F, and 64 x = 12 (x mod 13) mod 26, so 12 (x mod 13) +
    // y (at most 207, a byte) less 104, 52 and 26 where it is that much.
    __m128i x = _mm_and_si128(v, Load(k.low5));
    x = _mm_min_epu8(x, _mm_sub_epi8(x, Load(k.thirteen)));
    x = _mm_min_epu8(x, _mm_sub_epi8(x, Load(k.thirteen)));
    // 12 x as 8 x + 4 x: x is below 13, so no bit crosses into the next byte.
    __m128i mod = _mm_add_epi8(_mm_add_epi8(_mm_slli_epi16(x, 3), _mm_slli_epi16(x, 2)),
                               _mm_and_si128(next, Load(k.low6)));
    mod = _mm_min_epu8(mod, _mm_sub_epi8(mod, Load(k.less104)));
    mod = _mm_min_epu8(mod, _mm_sub_epi8(mod, Load(k.less52)));
    mod = _mm_min_epu8(mod, _mm_sub_epi8(mod, Load(k.less26)));
    h.n = _mm_or_si128(_mm_and_si128(isLead, mod), _mm_andnot_si128(isLead, n));

    // Two-byte characters normal form C may change, or more: first byte CC or
    // CD (combining marks, some Greek); CE 87; D2 83 to D2 87; D6 90 to D6 BF
    // (Hebrew points); D7 to DF (Hebrew, Arabic, Syriac, N'Ko).
    auto is = [](__m128i x, const signed char(&row)[16]) { return _mm_cmpeq_epi8(x, Load(row)); };
    const __m128i risk = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(is(v, k.cc), is(v, k.cd)),
                     _mm_and_si128(is(v, k.ce), is(next, k.x87))),
        _mm_or_si128(_mm_and_si128(is(v, k.d2), _mm_and_si128(_mm_cmpgt_epi8(next, Load(k.x82)),
                                                              _mm_cmpgt_epi8(Load(k.x88), next))),
                     _mm_or_si128(_mm_and_si128(is(v, k.d6), _mm_cmpgt_epi8(next, Load(k.x8f))),
                                  _mm_cmpgt_epi8(v, Load(k.d6)))));
    h.risky = static_cast<std::uint32_t>(_mm_movemask_epi8(risk));
    return h;
  }

  // The OR of the bits numbered by the 16 bytes of `n`, four lanes of it: a
  // number d below 32 becomes the float 2^d (exponent 127 + d) and that the
  // integer 2^d; 255 gives exponent 126 (the byte wraps), 0.5, which is 0.
  [[gnu::always_inline]] static __m128i Bits(__m128i n, const sse2kernel::Constants& k) {
    const __m128i e = _mm_add_epi8(n, Load(k.bias));
    const __m128i zero = _mm_setzero_si128();
    // Each exponent byte to bits 23 to 30 of its 32-bit lane.
    const __m128i lo = _mm_unpacklo_epi8(zero, e);
    const __m128i hi = _mm_unpackhi_epi8(zero, e);
    auto power = [](__m128i top16) {
      return _mm_cvttps_epi32(_mm_castsi128_ps(_mm_srli_epi32(top16, 1)));
    };
    return _mm_or_si128(
        _mm_or_si128(power(_mm_unpacklo_epi16(zero, lo)), power(_mm_unpackhi_epi16(zero, lo))),
        _mm_or_si128(power(_mm_unpacklo_epi16(zero, hi)), power(_mm_unpackhi_epi16(zero, hi))));
  }

  static __m128i Load(const signed char (&row)[16]) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(row));
  }

  // Set bits in `x`, without the popcount instruction, which is not in every x86-64.
  static std::uint32_t Count(std::uint32_t x) {
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    return (((x + (x >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
  }
};

#else
#define TARNWICK_SSE2_KERNEL 0
#endif
