/*
 * Keeps the process-wide kernel choice in an atomic and resolves it to a kernel this build and CPU
 * run. A choice that cannot run, automatic included, falls back to AVX2 where the CPU has it,
 * otherwise to portable. KernelLine runs one line through the resolved kernel.
 */
#include "files/kernels/LineKernelChoice.h"

#include <atomic>

#include "files/kernels/Avx2.h"

namespace {

std::atomic<LineKernelChoice> chosen{LineKernelChoice::automatic};

// Returns false for automatic, so ChosenLineKernel always resolves it through the fallback.
bool Runs(LineKernelChoice choice) {
#if TARNWICK_AVX2_KERNEL
  if (choice == LineKernelChoice::avx2) return CpuRunsAvx2();
#endif
  return choice == LineKernelChoice::portable;
}

}  // namespace

void ChooseLineKernel(LineKernelChoice choice) {
  chosen.store(choice, std::memory_order_relaxed);
}

LineKernelChoice ChosenLineKernel() {
  const LineKernelChoice choice = chosen.load(std::memory_order_relaxed);
  if (Runs(choice)) return choice;
  return Runs(LineKernelChoice::avx2) ? LineKernelChoice::avx2 : LineKernelChoice::portable;
}

std::vector<LineKernelChoice> RunnableLineKernels() {
  std::vector<LineKernelChoice> all = {LineKernelChoice::portable};
  if (Runs(LineKernelChoice::avx2)) all.push_back(LineKernelChoice::avx2);
  return all;
}

const char* LineKernelName(LineKernelChoice choice) {
  // Indexed by the enum's value, so its order must follow LineKernelChoice's.
  constexpr const char* kNames[] = {"automatic", "portable", "avx2"};
  return kNames[static_cast<int>(choice)];
}

std::size_t KernelLine(LineKernelChoice choice, const unsigned char* p, LineFacts& facts) {
  if (choice == LineKernelChoice::automatic) choice = ChosenLineKernel();
#if TARNWICK_AVX2_KERNEL
  // Runs is checked again, so an avx2 request on a CPU without AVX2 goes to the portable kernel.
  if (choice == LineKernelChoice::avx2 && Runs(choice)) return Avx2Kernel::Line(p, facts);
#endif
  return PortableKernel::Line(p, facts);
}
