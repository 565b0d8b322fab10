#pragma once

// Avx2Kernel: the line kernel for x86-64 CPUs with AVX2 (kernels/LineKernel.h).
//
// It finds lines as the SSE2 kernel does (LinesBy16) and gathers a short
// line's letters in registers: each of its 16 bytes is turned into its bit
// number, then into its bit, eight at a time, and the bits are ORed together.
// That took a third off a whole load where it was measured
// (bench/files_bench). It is compiled for x86-64 with GCC or Clang, which can
// build code for AVX2 inside a program built for any x86-64 CPU
// (TARNWICK_AVX2_KERNEL; defining it as 0 leaves it out); the load runs it
// only where the CPU has AVX2 (CpuRunsAvx2).

#include "files/kernels/Sse2.h"

#if !defined(TARNWICK_AVX2_KERNEL)
#if TARNWICK_SSE2_KERNEL && defined(__x86_64__) && defined(__GNUC__)
#define TARNWICK_AVX2_KERNEL 1
#else
#define TARNWICK_AVX2_KERNEL 0
#endif
#endif

#if TARNWICK_AVX2_KERNEL

#include <immintrin.h>

#include "files/WordKey.h"

// The letter set of the first `length` (up to 16) bytes of `chunk`, as
// wordkey::kBits has it: each byte is turned into its bit number (a-z 0-25,
// A-Z 26, any other 27; past the line one that shifts the bit out), then into
// its bit, and the bits are ORed together. A byte of 0x80 or more gives bit
// 31, wordkey::kWide.
struct Avx2Gather {
  [[gnu::target("avx2")]] static wordkey::Key32 First(const unsigned char* /*p*/, __m128i chunk,
                                                      unsigned length) {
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
};

struct Avx2Kernel : LinesBy16<Avx2Gather> {
  static constexpr const char* kName = "avx2";
};

// Whether this CPU runs the AVX2 kernel: also false where the system does not
// save the AVX registers.
inline bool CpuRunsAvx2() {
  static const bool has = __builtin_cpu_supports("avx2") != 0;
  return has;
}

#endif
