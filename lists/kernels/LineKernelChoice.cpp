/*
 * Keeps the process-wide kernel choice in an atomic and resolves it through the kernel table, so
 * automatic, or a kernel this CPU cannot run, becomes the table's best runnable one.
 */
#include "lists/kernels/LineKernelChoice.h"

#include <atomic>

#include "lists/kernels/LineKernelTable.h"

namespace {

std::atomic<LineKernelChoice> chosen{LineKernelChoice::automatic};

}  // namespace

void ChooseLineKernel(LineKernelChoice choice) {
  chosen.store(choice, std::memory_order_relaxed);
}

LineKernelChoice ChosenLineKernel() {
  const LineKernelChoice choice = chosen.load(std::memory_order_relaxed);
  return linekernel::Kernels::Runs(choice) ? choice : linekernel::Kernels::Best();
}

std::vector<LineKernelChoice> RunnableLineKernels() {
  return linekernel::Kernels::Runnable();
}

const char* LineKernelName(LineKernelChoice choice) {
  // Indexed by the enum's value, so the names must stay in the enum's declaration order.
  constexpr const char* kNames[] = {"automatic", "portable", "avx2"};
  return kNames[static_cast<int>(choice)];
}

std::size_t KernelLine(LineKernelChoice choice, const unsigned char* p, LineFacts& facts) {
  // Resolved here because WithLineKernel would run the portable kernel for automatic.
  if (choice == LineKernelChoice::automatic) choice = ChosenLineKernel();
  return WithLineKernel(choice, [&]<LineKernel Kernel>() { return Kernel::Line(p, facts); });
}
