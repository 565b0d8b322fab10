// Loading word lists of every alphabet (with the line kernel this CPU gets,
// and with each kernel it can run) and matching a ten-letter input against a
// million-word one,
// through frmMain and the in-memory host, each beside a floor measured in the
// same run:
//  - load: reading the whole file and splitting it into lines, into buffers
//    sized from the file's size and backed like the dictionary's;
//  - match: a plain scan that reads every character of every word once;
//  - match with blanks: the same search with letters in the blanks' places.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>

#include "bench/Floor.h"
#include "bench/WordFile.h"
#include "host/MemoryHost.h"
#include "lists/WordList.h"
#include "lists/kernels/LineKernelChoice.h"
#include "search/frmMain.h"
#include "support/PageBuffer.h"

namespace {

// Every character of the list's words, back to back as the list keeps them.
std::string_view AllChars(const WordList& words) {
  if (words.Count() == 0) return {};
  const char* first = words(0).data();
  const std::string_view last = words(words.Count() - 1);
  return {first, static_cast<std::size_t>(last.data() + last.size() - first)};
}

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

// The lists every load is measured on, so that each alphabet's figure is
// taken from now on: generated lists of 1,000,001 words (a to z; one letter
// in eight accented; Cyrillic; Greek, one letter in eight with tonos), and
// Debian's French and German lists (346,205 and 356,010 words, UTF-8, sorted
// the way their languages sort; a third of the German lines are capitalised
// nouns, which are no words).
const char* const kListNames[] = {"ascii", "french", "german", "accented", "cyrillic", "greek"};

// The file of list `list`, made before any timing; empty where it is missing.
std::string ListFile(int list) {
  switch (list) {
    case 0:
      return WordFile(kLines);
    case 1:
      return access("/usr/share/dict/french", R_OK) == 0 ? "/usr/share/dict/french" : "";
    case 2:
      return access("/usr/share/dict/ngerman", R_OK) == 0 ? "/usr/share/dict/ngerman" : "";
    case 3:
      return WordFile(kLines, false, Alphabet::accented);
    case 4:
      return WordFile(kLines, false, Alphabet::cyrillic);
    default:
      return WordFile(kLines, false, Alphabet::greek);
  }
}

// Each list with each line kernel: kernel:0 is the one the program runs on
// this CPU; 1 and 2 the portable and AVX2 kernels, as a CPU that runs only
// them would (lists/kernels/LineKernelChoice.h). A kernel this CPU cannot run
// is skipped. overhead_per_word is what a word takes besides its own bytes
// (its end and its key).
void BM_Load(benchmark::State& state) {
  const auto list = static_cast<int>(state.range(0));
  const auto kernel = static_cast<LineKernelChoice>(state.range(1));
  const std::string file = ListFile(list);
  if (file.empty()) {
    state.SkipWithError("no Debian word list (wfrench, wngerman: ./scripts/deps.sh --all)");
    return;
  }
  ChooseLineKernel(kernel);
  if (kernel != LineKernelChoice::automatic && ChosenLineKernel() != kernel) {
    ChooseLineKernel(LineKernelChoice::automatic);
    state.SkipWithError("this CPU cannot run that kernel");
    return;
  }
  state.SetLabel(std::string(kListNames[list]) + ", " + LineKernelName(ChosenLineKernel()));
  MemoryHost host;
  frmMain form(host);
  AgainstFloor(
      state, [&] { form.LoadDictionary(file); }, [&] { ReadAndSplit(file); });
  if (list != 1 && list != 2 && form.lngDictWords != kLines) {
    state.SkipWithError("not every line was loaded");
  }
  const double words = form.lngDictWords;
  state.counters["words"] = words;
  state.counters["bytes_per_word"] =
      static_cast<double>(form.strDict.CapacityBytes() +
                          form.dictKeys.capacity() * sizeof(form.dictKeys[0])) /
      words;
  state.counters["overhead_per_word"] =
      static_cast<double>(form.strDict.CapacityBytes() - AllChars(form.strDict).size() +
                          form.dictKeys.capacity() * sizeof(form.dictKeys[0])) /
      words;
  ChooseLineKernel(LineKernelChoice::automatic);
}
BENCHMARK(BM_Load)
    ->ArgNames({"list", "kernel"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// A matching pass with a ten-letter input over a list of 1,000,001 words: a
// to z, accented (the input has three accented letters), or Cyrillic (every
// letter two bytes). ns_per_word compares the lists.
void BM_Match(benchmark::State& state) {
  const bool shorter = state.range(0) != 0;
  const auto alphabet = static_cast<Alphabet>(state.range(1));
  MemoryHost host;
  frmMain form(host);
  form.LoadDictionary(WordFile(kLines, false, alphabet));
  // The commonest first letters (in the generated lists, every letter is).
  const char* input = alphabet == Alphabet::ascii      ? "spcbmdartf"
                      : alphabet == Alphabet::accented ? "sp\u00e9bmd\u00e1rt\u00f1"
                                                       : "\u0441\u043f\u043a\u0431\u043c\u0434"
                                                         "\u0430\u0440\u0442\u0444";
  host.UserEdit(Control::txtInput, input);
  host.UserClick(Control::chkSpell);
  host.UserClick(Control::chkText);
  if (shorter) host.UserClick(Control::chkShort);

  auto scan = [&] {
    // Every character of every word, once, straight through the buffer.
    unsigned sum = 0;
    for (char c : AllChars(form.strDict)) sum += static_cast<unsigned char>(c);
    benchmark::DoNotOptimize(sum);
  };
  AgainstFloor(
      state, [&] { host.UserClick(Control::btnFind); }, scan);
  state.counters["found"] = form.lngFound;
  state.counters["ns_per_word"] = state.counters["ms"] * 1e6 / form.lngDictWords;
}
BENCHMARK(BM_Match)
    ->ArgNames({"shorter", "list"})  // list 0: a to z, 1: accented, 2: cyrillic
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// A matching pass with blanks in the input (retrain?, retrai??), beside the
// same search with a letter in each blank's place (retraind) as the floor, in
// the same run: a blank may stand for any first letter, so its search visits
// every letter's words, not those of the input's seven letters only. Over the
// 1,000,001-word list (list 0), whose random words a blank matches many
// times more often than a letter, and over Debian's American English list
// (list 1, wamerican, which the bundled list is made from).
void BM_MatchBlanks(benchmark::State& state) {
  const bool shorter = state.range(0) != 0;
  const auto blanks = static_cast<std::size_t>(state.range(1));
  const std::string file =
      state.range(2) == 0 ? WordFile(kLines) : "/usr/share/dict/american-english";
  if (access(file.c_str(), R_OK) != 0) {
    state.SkipWithError("no Debian word list (wamerican: ./scripts/deps.sh)");
    return;
  }
  const std::string letters = "retraind";
  const std::string input = letters.substr(0, letters.size() - blanks) + std::string(blanks, '?');
  auto search = [&](MemoryHost& host, frmMain& form, const std::string& word) {
    form.LoadDictionary(file);
    host.UserEdit(Control::txtInput, word);
    host.UserClick(Control::chkSpell);
    host.UserClick(Control::chkText);
    if (shorter) host.UserClick(Control::chkShort);
  };
  MemoryHost host, lettersHost;
  frmMain form(host), lettersForm(lettersHost);
  search(host, form, input);
  search(lettersHost, lettersForm, letters);
  state.SetLabel(input + " vs " + letters);
  AgainstFloor(
      state, [&] { host.UserClick(Control::btnFind); },
      [&] { lettersHost.UserClick(Control::btnFind); });
  state.counters["found"] = form.lngFound;
  state.counters["floor_found"] = lettersForm.lngFound;
  state.counters["words"] = form.lngDictWords;
}
BENCHMARK(BM_MatchBlanks)
    ->ArgNames({"shorter", "blanks", "list"})
    ->ArgsProduct({{0, 1}, {1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
