#include "files/kernels/LineKernelChoice.h"

#include <atomic>

#include "files/kernels/Avx2.h"

namespace {

std::atomic<LineKernelChoice> chosen{LineKernelChoice::automatic};

bool Runs(LineKernelChoice choice) {
  switch (choice) {
    case LineKernelChoice::portable:
      return true;
    case LineKernelChoice::avx2:
#if TARNWICK_AVX2_KERNEL
      return CpuRunsAvx2();
#else
      return false;
#endif
    default:
      return false;
  }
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
  std::vector<LineKernelChoice> all;
  for (LineKernelChoice choice : {LineKernelChoice::portable, LineKernelChoice::avx2}) {
    if (Runs(choice)) all.push_back(choice);
  }
  return all;
}

const char* LineKernelName(LineKernelChoice choice) {
  switch (choice) {
    case LineKernelChoice::automatic:
      return "automatic";
    case LineKernelChoice::portable:
      return "portable";
    case LineKernelChoice::avx2:
      return "avx2";
  }
  return "unknown";
}

std::size_t KernelLine(LineKernelChoice choice, const unsigned char* p, LineFacts& facts) {
  if (choice == LineKernelChoice::automatic) choice = ChosenLineKernel();
#if TARNWICK_AVX2_KERNEL
  if (choice == LineKernelChoice::avx2 && Runs(choice)) return Avx2Kernel::Line(p, facts);
#endif
  return PortableKernel::Line(p, facts);
}
