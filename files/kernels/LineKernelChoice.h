#pragma once

#include <cstddef>
#include <vector>

// Which line kernel (kernels/LineKernel.h) a load runs to find its lines'
// ends and work them out.
//
// `automatic`, the default, takes the fastest kernel this CPU runs: AVX2
// where it has it, the portable kernel elsewhere. Every kernel gives the same
// words and keys for every file; tests and benchmarks choose one to compare
// them. Asking for a kernel this CPU cannot run (or this build does not have)
// gives what `automatic` gives. It does not run a kernel: the load does
// (DictionaryBuilder.cpp).
enum class LineKernelChoice : unsigned char { automatic, portable, avx2 };
void ChooseLineKernel(LineKernelChoice choice);
// What a load uses now: never automatic.
LineKernelChoice ChosenLineKernel();
// Every kernel this build has and this CPU runs, the portable one first.
std::vector<LineKernelChoice> RunnableLineKernels();
// "automatic", "portable" or "avx2".
const char* LineKernelName(LineKernelChoice choice);

struct LineFacts;
// What kernel `choice` makes of the line at `p`, as a load would: for tests
// that compare the kernels line by line. A line end must follow `p`, with
// kLineLookAhead readable bytes after it; `choice` must be one this CPU runs
// (or automatic).
std::size_t KernelLine(LineKernelChoice choice, const unsigned char* p, LineFacts& facts);
