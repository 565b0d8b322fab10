#pragma once

#include <vector>

#include "lists/kernels/Avx2.h"
#include "lists/kernels/LineKernelChoice.h"
#include "lists/kernels/Portable.h"

// The line kernels this build has, in one table: a row each, the portable
// one first and the one `automatic` prefers last. A row gives the kernel
// (its name and its functions are its own, LineKernel.h), the choice that
// names it, whether this CPU runs it, and how code that runs it is compiled.
// Choosing a kernel (LineKernelChoice.cpp) and running code with the chosen
// one (WithLineKernel: a load's loop, a line for the tests) go through the
// table only, so a new kernel is a new row. It runs nothing on its own.
namespace linekernel {

struct PortableRow {
  using Kernel = PortableKernel;
  static constexpr LineKernelChoice kChoice = LineKernelChoice::portable;
  static bool Runs() { return true; }
  // Runs `work` for this kernel with everything it calls inlined (flatten),
  // so that the per-line work of a load's loop makes no call.
  template <typename Work>
  [[gnu::flatten]] static auto Compiled(Work& work) {
    return work.template operator()<Kernel>();
  }
};

#if TARNWICK_AVX2_KERNEL
struct Avx2Row {
  using Kernel = Avx2Kernel;
  static constexpr LineKernelChoice kChoice = LineKernelChoice::avx2;
  static bool Runs() { return CpuRunsAvx2(); }
  // The same, compiled for AVX2 throughout.
  template <typename Work>
  [[gnu::target(TARNWICK_AVX2_TARGET), gnu::flatten]] static auto Compiled(Work& work) {
    return work.template operator()<Kernel>();
  }
};
#endif

template <typename First, typename... Rows>
struct Table {
  // Whether `choice` names a kernel of this build that this CPU runs.
  static bool Runs(LineKernelChoice choice) {
    return (RowRuns<First>(choice) || ... || RowRuns<Rows>(choice));
  }
  // The last kernel of the table this CPU runs.
  static LineKernelChoice Best() {
    LineKernelChoice best = First::kChoice;
    ((best = Rows::Runs() ? Rows::kChoice : best), ...);
    return best;
  }
  // Every kernel this CPU runs, in the table's order.
  static std::vector<LineKernelChoice> Runnable() {
    std::vector<LineKernelChoice> all;
    if (First::Runs()) all.push_back(First::kChoice);
    (..., (Rows::Runs() ? all.push_back(Rows::kChoice) : void()));
    return all;
  }
  // What `work.template operator()<Kernel>()` returns, run for the kernel
  // `choice` names where this CPU runs it, else for the first kernel.
  template <typename Work>
  static auto With(LineKernelChoice choice, Work&& work) {
    decltype(First::Compiled(work)) result{};
    const bool ran = ((RowRuns<Rows>(choice) && (result = Rows::Compiled(work), true)) || ...);
    if (!ran) result = First::Compiled(work);
    return result;
  }

 private:
  template <typename Row>
  static bool RowRuns(LineKernelChoice choice) {
    return choice == Row::kChoice && Row::Runs();
  }
};

#if TARNWICK_AVX2_KERNEL
using Kernels = Table<PortableRow, Avx2Row>;
#else
using Kernels = Table<PortableRow>;
#endif

}  // namespace linekernel

// Runs `work.template operator()<Kernel>()` for the kernel `choice` names, as
// compiled for that kernel; for the portable kernel when this CPU does not
// run it (or `choice` is automatic: ChosenLineKernel() tells which to ask for).
template <typename Work>
auto WithLineKernel(LineKernelChoice choice, Work&& work) {
  return linekernel::Kernels::With(choice, work);
}
