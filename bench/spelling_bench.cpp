// Loading spelling dictionaries (NAME.dic with NAME.aff) through frmMain and
// the in-memory host, each beside the spelling library's own unmunch listing
// the same pair's forms into a file, in the same run: the floor a load of
// the pair is held to. A pair that is not installed is left out.
//
// Each load is timed whole (reading both files, making the forms, the word
// rule, grouping); `first_ms` is the first load in this process, the others
// are warm; the CPU column is the load's processor time. Run with
// --benchmark_repetitions for a spread, and in fresh processes with
// bench/fresh.sh for first loads.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "host/MemoryHost.h"
#include "search/frmMain.h"

extern char** environ;

namespace {

const char* const kPairs[] = {"en_US", "ru_RU", "de_DE", "cs_CZ", "fr", "el_GR"};

std::string Base(const char* pair) {
  return std::string("/usr/share/hunspell/") + pair;
}

bool Installed(const std::string& base) {
  return access((base + ".dic").c_str(), R_OK) == 0 && access((base + ".aff").c_str(), R_OK) == 0;
}

void LoadPair(benchmark::State& state, const std::string& base) {
  bool first = true;
  double firstMs = 0;
  std::int32_t words = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    MemoryHost host;
    frmMain form(host);
    form.LoadDictionary(base + ".dic");
    words = form.lngDictWords;
    if (first) {
      firstMs =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      first = false;
    }
  }
  state.counters["words"] = words;
  state.counters["first_ms"] = firstMs;
}

// unmunch DIC AFF > file, its own messages to /dev/null. `cpu_ms` is the
// processor time unmunch itself took, the figure to hold a load's CPU time
// beside on a busy machine.
void Unmunch(benchmark::State& state, const std::string& base) {
  const std::string out = "/tmp/tarnwick-unmunch-" + std::to_string(getpid());
  double cpuMs = 0;
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string dic = base + ".dic", aff = base + ".aff";
    char* argv[] = {const_cast<char*>("unmunch"), dic.data(), aff.data(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "unmunch", &actions, nullptr, argv, environ) != 0) {
      state.SkipWithError("unmunch is missing (hunspell-tools)");
      break;
    }
    int status;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    cpuMs += (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
             (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    posix_spawn_file_actions_destroy(&actions);
  }
  unlink(out.c_str());
  state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
}

}  // namespace

int main(int argc, char** argv) {
  for (const char* pair : kPairs) {
    const std::string base = Base(pair);
    if (!Installed(base)) continue;
    benchmark::RegisterBenchmark((std::string("Unmunch/") + pair).c_str(), Unmunch, base)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((std::string("LoadSpelling/") + pair).c_str(), LoadPair, base)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
