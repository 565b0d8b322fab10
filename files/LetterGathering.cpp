// The one place where a load's line kernel is chosen: the load's loop built
// once for each kernel this build has, and which of them this CPU runs.

#include "files/LetterGathering.h"

#include <atomic>

#include "files/AddLines.h"
#include "files/DictionaryBuilder.h"
#include "files/kernels/Avx2.h"
#include "files/kernels/Portable.h"
#include "files/kernels/Sse2.h"

// The load's loop, built once for each kernel, each with everything it calls
// inlined (flatten), so that the per-line work has no call and the AVX2 one is
// compiled for AVX2 throughout. Each makes its kernel's tables first.
struct LoadLoops {
  using Read = DictionaryBuilder::Read;
  using Progress = std::function<bool()>;
  using Loop = Read (*)(DictionaryBuilder&, LineReader&, const Progress&);

  [[gnu::flatten]] static Read Portable(DictionaryBuilder& b, LineReader& f, const Progress& p) {
    PortableKernel::Prepare();
    return b.AddLinesWith<PortableKernel>(f, p);
  }
#if TARNWICK_SSE2_KERNEL
  [[gnu::flatten]] static Read Sse2(DictionaryBuilder& b, LineReader& f, const Progress& p) {
    Sse2Kernel::Prepare();
    return b.AddLinesWith<Sse2Kernel>(f, p);
  }
#endif
#if TARNWICK_AVX2_KERNEL
  [[gnu::target("avx2"), gnu::flatten]] static Read Avx2(DictionaryBuilder& b, LineReader& f,
                                                         const Progress& p) {
    Avx2Kernel::Prepare();
    return b.AddLinesWith<Avx2Kernel>(f, p);
  }
#endif

  // The loop of kernel `g`; null where this build lacks it or this CPU
  // cannot run it.
  static Loop For(LetterGathering g) {
    switch (g) {
      case LetterGathering::portable:
        return &Portable;
#if TARNWICK_SSE2_KERNEL
      case LetterGathering::sse2:
        return &Sse2;
#endif
#if TARNWICK_AVX2_KERNEL
      case LetterGathering::avx2:
        return CpuRunsAvx2() ? &Avx2 : nullptr;
#endif
      default:
        return nullptr;
    }
  }
};

namespace {

std::atomic<LetterGathering> chosen{LetterGathering::automatic};

}  // namespace

void SetLetterGathering(LetterGathering g) {
  chosen.store(g, std::memory_order_relaxed);
}

LetterGathering CurrentLetterGathering() {
  const LetterGathering g = chosen.load(std::memory_order_relaxed);
  if (LoadLoops::For(g) != nullptr) return g;
  for (LetterGathering fastest : {LetterGathering::avx2, LetterGathering::sse2}) {
    if (LoadLoops::For(fastest) != nullptr) return fastest;
  }
  return LetterGathering::portable;
}

std::vector<LetterGathering> RunnableGatherings() {
  std::vector<LetterGathering> all;
  for (LetterGathering g :
       {LetterGathering::portable, LetterGathering::sse2, LetterGathering::avx2}) {
    if (LoadLoops::For(g) != nullptr) all.push_back(g);
  }
  return all;
}

const char* GatheringName(LetterGathering g) {
  switch (g) {
    case LetterGathering::automatic:
      return "automatic";
    case LetterGathering::portable:
      return "portable";
    case LetterGathering::sse2:
      return "sse2";
    case LetterGathering::avx2:
      return "avx2";
  }
  return "unknown";
}

DictionaryBuilder::Read DictionaryBuilder::AddLines(LineReader& file,
                                                    const std::function<bool()>& progress) {
  const LoadLoops::Loop loop = LoadLoops::For(CurrentLetterGathering());
  for (;;) {
    const Read read = loop(*this, file, progress);
    // Whether a file is UTF-8 is decided for the whole file, never line by
    // line: the words taken so far were read as UTF-8, so they go.
    if (read != Read::notText || file.EightBit()) return read;
    Forget();
    if (!file.ReadAgainAsEightBit()) return Read::end;
  }
}
