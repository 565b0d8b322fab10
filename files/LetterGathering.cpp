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
// compiled for AVX2 throughout.
struct LoadLoops {
  using Read = DictionaryBuilder::Read;
  using Progress = std::function<bool()>;
  using Loop = Read (*)(DictionaryBuilder&, LineReader&, const Progress&);
  using Line = std::size_t (*)(const unsigned char*, LineFacts&);
  struct Kernel {
    Loop loop;
    Line line;
  };

  [[gnu::flatten]] static Read Portable(DictionaryBuilder& b, LineReader& f, const Progress& p) {
    return b.AddLinesWith<PortableKernel>(f, p);
  }
#if TARNWICK_SSE2_KERNEL
  [[gnu::flatten]] static Read Sse2(DictionaryBuilder& b, LineReader& f, const Progress& p) {
    return b.AddLinesWith<Sse2Kernel>(f, p);
  }
  static std::size_t Sse2Line(const unsigned char* p, LineFacts& facts) {
    return Sse2Kernel::Line(p, facts);
  }
#endif
#if TARNWICK_AVX2_KERNEL
  [[gnu::target(TARNWICK_AVX2_TARGET), gnu::flatten]] static Read Avx2(DictionaryBuilder& b,
                                                                       LineReader& f,
                                                                       const Progress& p) {
    return b.AddLinesWith<Avx2Kernel>(f, p);
  }
#endif

  // Kernel `g`; none where this build lacks it or this CPU cannot run it.
  static Kernel For(LetterGathering g) {
    switch (g) {
      case LetterGathering::portable:
        return {&Portable, &PortableKernel::Line};
#if TARNWICK_SSE2_KERNEL
      case LetterGathering::sse2:
        return {&Sse2, &Sse2Line};
#endif
#if TARNWICK_AVX2_KERNEL
      case LetterGathering::avx2:
        if (CpuRunsAvx2()) return {&Avx2, &Avx2Kernel::Line};
        return {};
#endif
      default:
        return {};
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
  if (LoadLoops::For(g).loop != nullptr) return g;
  for (LetterGathering fastest : {LetterGathering::avx2, LetterGathering::sse2}) {
    if (LoadLoops::For(fastest).loop != nullptr) return fastest;
  }
  return LetterGathering::portable;
}

std::vector<LetterGathering> RunnableGatherings() {
  std::vector<LetterGathering> all;
  for (LetterGathering g :
       {LetterGathering::portable, LetterGathering::sse2, LetterGathering::avx2}) {
    if (LoadLoops::For(g).loop != nullptr) all.push_back(g);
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
  const LoadLoops::Loop loop = LoadLoops::For(CurrentLetterGathering()).loop;
  for (;;) {
    const Read read = loop(*this, file, progress);
    // Whether a file is UTF-8 is decided for the whole file, never line by
    // line: the words taken so far were read as UTF-8, so they go.
    if (read != Read::notText || file.EightBit()) return read;
    Forget();
    if (!file.ReadAgainAsEightBit()) return Read::end;
  }
}

std::size_t LineWith(LetterGathering g, const unsigned char* p, LineFacts& facts) {
  return LoadLoops::For(g == LetterGathering::automatic ? CurrentLetterGathering() : g)
      .line(p, facts);
}
