// Loading a million-line word list (with the letter gathering this CPU gets,
// and with the portable one) and matching a ten-letter input against it,
// through frmMain and the in-memory host, each beside a floor measured in the
// same run:
//  - load: reading the whole file and splitting it into lines, into buffers
//    sized from the file's size and backed like the dictionary's;
//  - match: a plain scan that reads every character of every word once.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "bench/Floor.h"
#include "bench/WordFile.h"
#include "files/Dictionary.h"
#include "files/PageBuffer.h"
#include "host/MemoryHost.h"
#include "search/frmMain.h"

namespace {

void ReadAndSplit(const std::string& name) {
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  const auto size = static_cast<std::size_t>(lseek(fd, 0, SEEK_END));
  lseek(fd, 0, SEEK_SET);
  PageBuffer<char> text;
  text.Resize(size);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = read(fd, text.data() + got, size - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  PageBuffer<std::uint32_t> ends;
  ends.Reserve(size / 2 + 1);
  for (const char* p = text.data(); const char* lf = static_cast<const char*>(std::memchr(
                                        p, '\n', static_cast<std::size_t>(text.data() + got - p)));
       p = lf + 1) {
    ends.PushBack(static_cast<std::uint32_t>(lf - text.data()));
  }
  benchmark::DoNotOptimize(ends.data());
}

// With portable:1 the letters are gathered by the code for any CPU, as on a
// CPU without AVX2; portable:0 is what the program does on this one.
void BM_Load(benchmark::State& state) {
  SetLetterGathering(state.range(0) != 0 ? LetterGathering::portable : LetterGathering::automatic);
  MemoryHost host;
  frmMain form(host);
  AgainstFloor(
      state, [&] { form.LoadDictionary(WordFile(kLines)); },
      [&] { ReadAndSplit(WordFile(kLines)); });
  if (form.lngDictWords != kLines) state.SkipWithError("not every line was loaded");
  state.counters["words"] = form.lngDictWords;
  state.counters["bytes_per_word"] =
      static_cast<double>(form.strDict.CapacityBytes() +
                          form.dictKeys.capacity() * sizeof(form.dictKeys[0])) /
      form.lngDictWords;
  state.counters["avx2"] = CurrentLetterGathering() == LetterGathering::avx2;
  SetLetterGathering(LetterGathering::automatic);
}
BENCHMARK(BM_Load)
    ->ArgName("portable")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void BM_Match(benchmark::State& state) {
  const bool shorter = state.range(0) != 0;
  MemoryHost host;
  frmMain form(host);
  form.LoadDictionary(WordFile(kLines));
  host.UserEdit(Control::txtInput, "spcbmdartf");  // the commonest first letters
  host.UserClick(Control::chkSpell);
  host.UserClick(Control::chkText);
  if (shorter) host.UserClick(Control::chkShort);

  auto scan = [&] {
    // Every character of every word, once, straight through the buffer.
    unsigned sum = 0;
    for (char c : form.strDict.Chars()) sum += static_cast<unsigned char>(c);
    benchmark::DoNotOptimize(sum);
  };
  AgainstFloor(
      state, [&] { host.UserClick(Control::btnFind); }, scan);
  state.counters["found"] = form.lngFound;
}
BENCHMARK(BM_Match)->ArgName("shorter")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
