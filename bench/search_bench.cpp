// Arrangement search of ten letters through frmMain and the in-memory host,
// beside two floors: a bare in-place generator that writes the same words in
// the same order into one character buffer, sized once, backed and kept from
// search to search (what storing the words costs at least), and the same
// generator writing nothing (what making the words costs at least; the found
// list now only counts them). And saving such a search's words, made again
// from the letters, beside saving the same words stored.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "bench/Floor.h"
#include "host/MemoryHost.h"
#include "lists/WordFileWriter.h"
#include "search/frmMain.h"
#include "support/PageBuffer.h"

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

// Number of characters in all the words an arrangement search of `n` letters
// reports: n × n! with shorter words off, Σ i × n!/(n−i)! with them on.
std::size_t ArrangementChars(int n, bool shorter) {
  std::size_t total = 0;
  std::size_t words = 1;
  for (int i = 1; i <= n; ++i) {
    words *= static_cast<std::size_t>(n - i + 1);
    if (shorter || i == n) total += words * static_cast<std::size_t>(i);
  }
  return total;
}

void Floor(bool shorter) {
  // Kept from run to run, as a search keeps its found list.
  static PageBuffer<char> out;
  out.Resize(0);
  out.Reserve(ArrangementChars(10, shorter));
  char a[] = "abcdefghij";
  Generate(a, 0, 10, shorter, out);
  benchmark::DoNotOptimize(out.data());
  benchmark::ClobberMemory();
}

// The same walk, keeping only a sum of what it reports.
std::size_t Walk(char* a, int placed, int count, bool shorter) {
  std::size_t sum = 0;
  if (shorter && placed > 0) sum += static_cast<unsigned char>(a[placed - 1]) + placed;
  const int remaining = count - placed;
  if (remaining == 1) return sum + static_cast<unsigned char>(a[count - 1]) + count;
  for (int k = 0; k < remaining; ++k) {
    if (k > 0) std::swap(a[placed], a[placed + k]);
    sum += Walk(a, placed + 1, count, shorter);
  }
  std::rotate(a + placed, a + placed + 1, a + count);
  return sum;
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
  const double walk = FastestMs(5, [&] {
    char a[] = "abcdefghij";
    benchmark::DoNotOptimize(Walk(a, 0, 10, shorter));
  });
  state.counters["walk_ms"] = walk;
  state.counters["x_walk"] = state.counters["ms"] / walk;
  state.counters["words"] = form.lngFound;
  state.counters["bytes_per_word"] =
      static_cast<double>(form.strParts.CapacityBytes()) / form.lngFound;
}
BENCHMARK(BM_Search)
    ->ArgNames({"shorter", "output"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The same search over ten letters past ASCII (output on): Spanish letters,
// five of them accented, or ten Cyrillic letters of two bytes each, beside
// the search over a to z as the floor, in the same run.
constexpr const char* kWideLetters[] = {
    "\u00f1and\u00fa\u00e9r\u00edo\u00fc",
    "\u0430\u0431\u0432\u0433\u0434\u0435\u0436\u0437\u0438\u0439"};

void BM_SearchWide(benchmark::State& state) {
  const bool shorter = state.range(0) != 0;
  auto search = [shorter](const char* letters) {
    auto setUp = [shorter, letters](MemoryHost& host) {
      host.UserEdit(Control::txtInput, letters);
      if (shorter) host.UserClick(Control::chkShort);
    };
    return setUp;
  };
  MemoryHost wide, ascii;
  frmMain wideForm(wide), asciiForm(ascii);
  search(kWideLetters[state.range(1)])(wide);
  search(kLetters)(ascii);
  AgainstFloor(
      state, [&] { wide.UserClick(Control::btnFind); }, [&] { ascii.UserClick(Control::btnFind); });
  state.counters["words"] = wideForm.lngFound;
  if (wideForm.lngFound != asciiForm.lngFound) state.SkipWithError("not every arrangement");
}
BENCHMARK(BM_SearchWide)
    ->ArgNames({"shorter", "letters"})  // letters 0: Spanish, 1: Cyrillic
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Saving 9,864,100 words (98.6 MB) to a file in /tmp: the found list of the
// search, which makes its words again as it is read, beside the same words
// stored (the floor). The file's write and flush to disk are in both.
// A finished 10-letter search with shorter words, output off.
struct TenLetters {
  MemoryHost host;
  frmMain form{host};
  explicit TenLetters(const char* letters = kLetters) {
    host.UserEdit(Control::txtInput, letters);
    host.UserClick(Control::chkShort);
    host.UserClick(Control::chkText);
    host.UserClick(Control::btnFind);
  }
};

const char* const kSaveFile = "/tmp/tarnwick-save-bench.txt";

// Writes `form`'s found words to kSaveFile as Save Output does.
void SaveFound(benchmark::State& state, const frmMain& form) {
  const bool saved =
      WriteWordFile(kSaveFile, [&](WordLines& lines) {
        form.strParts.ForEach(form.lngFound, [&](std::string_view w) { lines.Add(w); });
      }).empty();
  if (!saved) state.SkipWithError("save");
}

void BM_Save(benchmark::State& state) {
  TenLetters described;
  TenLetters stored;
  stored.form.strParts.Materialise();
  auto save = [&](const frmMain& form) { SaveFound(state, form); };
  AgainstFloor(
      state, [&] { save(described.form); }, [&] { save(stored.form); });
  std::remove(kSaveFile);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->Iterations(5);

// Saving the words of ten letters past ASCII (9,864,100 words, 138 MB of
// Spanish, 197 MB of Cyrillic), beside saving those of a to z (98.6 MB).
void BM_SaveWide(benchmark::State& state) {
  TenLetters wide(kWideLetters[state.range(0)]);
  TenLetters ascii;
  auto save = [&](const frmMain& form) { SaveFound(state, form); };
  AgainstFloor(
      state, [&] { save(wide.form); }, [&] { save(ascii.form); });
  std::remove(kSaveFile);
}
BENCHMARK(BM_SaveWide)
    ->ArgName("letters")  // 0: Spanish, 1: Cyrillic
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
