#pragma once

#include <cstddef>
#include <initializer_list>

// Rows of bytes, 16 or 32 wide, for the constants of the SIMD kernels
// (Sse2.h, Avx2.h), made at compile time; and the rows both kernels classify
// bytes with. It holds no code that runs.

// Every byte of `row` `b`.
template <std::size_t kWidth>
constexpr void Fill(signed char (&row)[kWidth], int b) {
  for (signed char& x : row) x = static_cast<signed char>(b);
}

// `part` over and over along `row`.
template <std::size_t kWidth>
constexpr void Repeat(signed char (&row)[kWidth], std::initializer_list<int> part) {
  std::size_t i = 0;
  while (i < kWidth) {
    for (int b : part) row[i++] = static_cast<signed char>(b);
  }
}

// The rows both kernels classify bytes with, in `k`'s members of these names.
// As signed bytes: BF is the last continuation byte, C1 the byte before the
// first lead of a two-byte character, DF its last.
template <typename Rows>
constexpr void FillClassRows(Rows& k) {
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
}
