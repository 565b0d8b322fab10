// Arrangement search of ten letters through frmMain and the in-memory host,
// beside a floor: a bare in-place generator that writes the same words in the
// same order into one character buffer, sized once, backed and kept from search
// to search like the found list.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <utility>

#include "bench/Floor.h"
#include "files/PageBuffer.h"
#include "host/MemoryHost.h"
#include "search/frmMain.h"

namespace {

constexpr char kLetters[] = "abcdefghij";

void Generate(char* a, int placed, int count, bool shorter, PageBuffer<char>& out) {
  if (shorter && placed > 0) out.Append(a, static_cast<std::size_t>(placed));
  const int remaining = count - placed;
  if (remaining == 1) {
    out.Append(a, static_cast<std::size_t>(count));
    return;
  }
  for (int k = 0; k < remaining; ++k) {
    if (k > 0) std::swap(a[placed], a[placed + k]);
    Generate(a, placed + 1, count, shorter, out);
  }
  std::rotate(a + placed, a + placed + 1, a + count);
}

void Floor(bool shorter) {
  // Kept from run to run, as a search keeps its found list.
  static PageBuffer<char> out;
  out.Recycle();
  out.Reserve(ArrangementChars(10, shorter));
  char a[] = "abcdefghij";
  Generate(a, 0, 10, shorter, out);
  benchmark::DoNotOptimize(out.data());
  benchmark::ClobberMemory();
}

void BM_Search(benchmark::State& state) {
  const bool shorter = state.range(0) != 0;
  const bool output = state.range(1) != 0;
  MemoryHost host;
  frmMain form(host);
  host.UserEdit(Control::txtInput, kLetters);
  if (shorter) host.UserClick(Control::chkShort);
  if (!output) host.UserClick(Control::chkText);
  AgainstFloor(
      state, [&] { host.UserClick(Control::btnFind); }, [&] { Floor(shorter); });
  state.counters["words"] = form.lngFound;
  state.counters["bytes_per_word"] =
      static_cast<double>(form.strParts.CapacityBytes()) / form.lngFound;
}
BENCHMARK(BM_Search)
    ->ArgNames({"shorter", "output"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
