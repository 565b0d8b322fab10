#pragma once

#include <cstddef>
#include <vector>

#include "files/kernels/LineKernel.h"

// Which line kernel (kernels/LineKernel.h) a load runs to find its lines'
// ends and work them out.
//
// `automatic`, the default, takes the fastest kernel this CPU runs: AVX2
// where it has it, SSE2 on any other x86-64, and the portable kernel
// elsewhere. Every kernel gives the same words and keys for every file;
// tests and benchmarks choose one to compare them. Asking for a kernel this
// CPU cannot run (or this build does not have) gives what `automatic` gives.
enum class LetterGathering : unsigned char { automatic, portable, sse2, avx2 };
void SetLetterGathering(LetterGathering gathering);
// What a load uses now: never automatic.
LetterGathering CurrentLetterGathering();
// Every kernel this build has and this CPU runs, the portable one first.
std::vector<LetterGathering> RunnableGatherings();
// "automatic", "portable", "sse2" or "avx2".
const char* GatheringName(LetterGathering gathering);

// What kernel `g` makes of the line at `p`, as a load would: for tests that
// compare the kernels line by line. A line end must follow `p`, with
// kLineLookAhead readable bytes after it; `g` must be one this CPU runs
// (or automatic).
std::size_t LineWith(LetterGathering g, const unsigned char* p, LineFacts& facts);
