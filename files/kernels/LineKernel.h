#pragma once

#include <concepts>
#include <cstddef>
#include <string_view>

#include "files/WordKey.h"

// The interface every line kernel has: the code a load runs on each line of a
// word list, fixed at compile time (the load's loop is a template over it, so
// the per-line path makes no call and no virtual dispatch). One kernel a
// file: Portable.h, the reference, which runs anywhere; Sse2.h and Avx2.h for
// x86-64; Utf8Short.h is the SSE2 reading of short lines past ASCII that both
// use. Which kernel a load runs is chosen in one place, LetterGathering.cpp.
//
// A kernel works on bytes a LineReader holds: a line end (LF or CR) always
// follows, and kLineLookAhead bytes after that line end can be read, so a
// kernel may look at a fixed number of bytes whatever the line's length.
// Kernels do not read files, decide what a word is, or store anything.

// Readable bytes after the end of every line a LineReader hands out.
inline constexpr std::size_t kLineLookAhead = 16;

template <typename K>
concept LineKernel = requires(const unsigned char* p, std::string_view line,
                              wordkey::Key32 gathered, wordkey::Key32& letters, std::size_t& chars,
                              bool& normal) {
  // Its name, for tests and benchmarks.
  { K::kName } -> std::convertible_to<const char*>;
  // Makes the tables it needs, if any; run once before each load, it costs
  // nothing after the first.
  K::Prepare();
  // The bytes from `p` up to the first LF or CR, with `letters` set to their
  // letter set as wordkey::Gather has it (a byte of 0x80 or more gives
  // wordkey::kWide).
  { K::Line(p, letters) } -> std::same_as<std::size_t>;
  // For a line that holds a byte of 0x80 or more, read as characters: how
  // many it has, their key bits, and whether the line is in normal form C
  // already (true is only given when it is; false may be given when it is
  // too). False when the line is not UTF-8. `gathered` is what Line gave for
  // it; the line has kLineLookAhead readable bytes after its end.
  { K::ScanWide(line, gathered, chars, letters, normal) } -> std::same_as<bool>;
};
