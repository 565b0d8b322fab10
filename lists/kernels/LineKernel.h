#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

#include "lists/kernels/LetterBits.h"

// The interface every line kernel has: the code a load runs on each line of a
// word list, fixed at compile time (the load's loop is a template over it, so
// the per-line path makes no call and no virtual dispatch). One kernel a
// file: Portable.h, the reference, which runs anywhere; Avx2.h for x86-64
// with AVX2. Which kernel a load runs is chosen in one place,
// LineKernelChoice.cpp.
//
// A kernel finds where a line ends and works out, in the same pass and the
// same way for ASCII and UTF-8, what the loader needs of it: its letter set,
// its length in characters and its first character. What it does not work
// out (longer lines than it reads at once, characters of three or four bytes,
// bad UTF-8, characters normal form C may change) it marks as rare, and the
// loader reads such a line with the program's text rules instead. A block of
// the file that holds no byte past ASCII at all (AllAscii, asked once a
// block) is read with the kernel's cheaper AsciiLine: the choice is made per
// block, never per line. Kernels do not read files, decide what a word is, or
// store anything.
//
// A kernel works on bytes a LineReader holds: a line end (LF or CR) always
// follows, and kLineLookAhead bytes after that line end can be read, so a
// kernel may look at a fixed number of bytes whatever the line's length.

// Readable bytes after the end of every line a LineReader hands out.
inline constexpr std::size_t kLineLookAhead = 64;

// What a kernel makes of one line.
struct LineFacts {
  // The letter bits of the line's key (LetterBits.h), without its length.
  wordkey::Key32 letters;
  // Its length in characters.
  std::uint32_t chars;
  // Its first character, below U+0800; for an empty line, its line end.
  char32_t first;
  // Set when the kernel left the line to the text rules: the fields above
  // then mean nothing.
  bool rare;
};

template <typename K>
concept LineKernel = requires(const unsigned char* p, std::size_t n, LineFacts& facts) {
  // Its name, for tests and benchmarks.
  { K::kName } -> std::convertible_to<const char*>;
  // The bytes from `p` up to the first LF or CR, with `facts` about them.
  { K::Line(p, facts) } -> std::same_as<std::size_t>;
  // The same, for a line known to hold no byte past ASCII.
  { K::AsciiLine(p, facts) } -> std::same_as<std::size_t>;
  // Whether the `n` bytes from `p` are all ASCII.
  { K::AllAscii(p, n) } -> std::same_as<bool>;
};
