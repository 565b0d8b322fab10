#pragma once

#include <cstddef>
#include <vector>

struct LineFacts;

// Which line kernel (LineKernel.h) a load runs, chosen in one place.
// `automatic`, the default, takes AVX2 where the CPU has it and the portable
// kernel elsewhere. Every kernel gives the same words and keys for every
// file; tests and benchmarks choose one to compare them. Asking for a kernel
// this CPU cannot run gives what `automatic` gives. It runs no kernel: the
// load does (DictionaryBuilder.cpp).
enum class LineKernelChoice : unsigned char { automatic, portable, avx2 };
void ChooseLineKernel(LineKernelChoice choice);
// What a load uses now: never automatic.
LineKernelChoice ChosenLineKernel();
// Every kernel this build has and this CPU runs, the portable one first.
std::vector<LineKernelChoice> RunnableLineKernels();
const char* LineKernelName(LineKernelChoice choice);
// What kernel `choice` (one this CPU runs) makes of the line at `p`, as a
// load would, for tests that compare the kernels line by line. A line end
// must follow `p`, with kLineLookAhead readable bytes after it.
std::size_t KernelLine(LineKernelChoice choice, const unsigned char* p, LineFacts& facts);
