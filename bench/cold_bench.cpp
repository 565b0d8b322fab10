// The first search and the first load in a program that has just started, and
// the worst of them: what a user meets, where the other benchmarks keep the
// fastest of many warm runs.
//
// Each sample is a fresh process (this program started again with --sample),
// which times its first run, its second, and the fastest of five more (the
// warm figure, from the same process and machine state). The parent reports
// the median and the worst over all samples. --pages=small backs PageBuffer's
// mappings with 4 KB pages only, to measure what huge pages buy.
//
// --pause waits between samples: memory a process gave back a moment ago is
// still backed and cheap to fault in again, while a program started after a
// while may get memory that a virtual machine's host must back first.
//
//   cold_bench [--samples=20] [--pause=MS] [--pages=automatic|small]
//              [search] [load] [match]

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/Floor.h"
#include "bench/WordFile.h"
#include "host/MemoryHost.h"
#include "search/frmMain.h"
#include "support/PageBuffer.h"

extern char** environ;

namespace {

constexpr int kWarmRuns = 5;

struct Settings {
  int samples = 20;
  int pauseMs = 0;
  std::string pages = "automatic";
  std::vector<std::string> jobs;
  std::string sample;  // set in a sample process: the job it runs
  std::string file;    // the word list a sample loads
};

const char* const kPages[] = {"automatic", "small"};

template <typename Job>
double Ms(Job&& job) {
  const auto t0 = std::chrono::steady_clock::now();
  job();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// One sample: the first run, the second, and the fastest of kWarmRuns more.
template <typename Job>
void Sample(Job&& job) {
  const double first = Ms(job);
  const double second = Ms(job);
  double warm = second;
  for (int i = 0; i < kWarmRuns; ++i) warm = std::min(warm, Ms(job));
  std::printf("%.3f %.3f %.3f\n", first, second, warm);
}

void RunSample(const Settings& s) {
  MemoryHost host;
  frmMain form(host);
  if (s.sample == "search") {
    // The 10-letter search with shorter words, "Anagram Output" ticked as it
    // starts: 9,864,100 words, which the found list counts without storing.
    host.UserEdit(Control::txtInput, "abcdefghij");
    host.UserClick(Control::chkShort);
    Sample([&] { host.UserClick(Control::btnFind); });
    if (form.lngFound != 9864100) std::exit(2);
  } else if (s.sample == "load") {
    Sample([&] { form.LoadDictionary(s.file); });
    if (form.lngDictWords != kLines) std::exit(2);
  } else if (s.sample == "match") {
    // One matching pass, shorter words, in a process that has just loaded the list.
    form.LoadDictionary(s.file);
    host.UserEdit(Control::txtInput, "spcbmdartf");
    host.UserClick(Control::chkSpell);
    host.UserClick(Control::chkText);
    host.UserClick(Control::chkShort);
    Sample([&] { host.UserClick(Control::btnFind); });
  } else {
    std::exit(2);
  }
}

// Starts this program again for one sample and reads its three figures.
bool Spawn(const Settings& s, const std::string& job, double (&figures)[3]) {
  int out[2];
  if (pipe(out) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> args = {"cold_bench", "--sample=" + job, "--pages=" + s.pages,
                                   "--file=" + s.file};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  const int failed = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buf[256];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  if (failed != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
         std::sscanf(text.c_str(), "%lf %lf %lf", &figures[0], &figures[1], &figures[2]) == 3;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Worst(const std::vector<double>& v) {
  return *std::max_element(v.begin(), v.end());
}

bool Parse(int argc, char** argv, Settings& s) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* name) -> const char* {
      const std::size_t n = std::strlen(name);
      return a.compare(0, n, name) == 0 ? a.c_str() + n : nullptr;
    };
    if (const char* v = value("--samples=")) {
      s.samples = std::max(1, std::atoi(v));
    } else if (const char* v = value("--pause=")) {
      s.pauseMs = std::max(0, std::atoi(v));
    } else if (const char* v = value("--pages=")) {
      s.pages = v;
      if (std::find(std::begin(kPages), std::end(kPages), s.pages) == std::end(kPages))
        return false;
    } else if (const char* v = value("--sample=")) {
      s.sample = v;
    } else if (const char* v = value("--file=")) {
      s.file = v;
    } else if (a == "search" || a == "load" || a == "match") {
      s.jobs.push_back(a);
    } else {
      return false;
    }
  }
  if (s.jobs.empty()) s.jobs = {"search", "load", "match"};
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  if (!Parse(argc, argv, s)) {
    std::fprintf(stderr,
                 "usage: cold_bench [--samples=N] [--pages=automatic|small] "
                 "[--pause=MS] [search] [load] [match]\n");
    return 2;
  }
  const auto pages = std::find(std::begin(kPages), std::end(kPages), s.pages) - std::begin(kPages);
  SetPageBacking(static_cast<PageBacking>(pages));
  if (!s.sample.empty()) {
    RunSample(s);
    return 0;
  }

  s.file = WordFile(kLines);
  std::printf("%s\n", MachineLine().c_str());
  std::printf("pages=%s, %d fresh processes each, %d ms apart; ms\n", s.pages.c_str(), s.samples,
              s.pauseMs);
  std::printf("%-7s %8s %8s %8s %8s %8s %8s %9s %9s\n", "job", "warm", "first", "first", "second",
              "second", "", "first/", "worst/");
  std::printf("%-7s %8s %8s %8s %8s %8s %8s %9s %9s\n", "", "median", "median", "worst", "median",
              "worst", "", "warm", "warm");
  int failures = 0;
  for (const std::string& job : s.jobs) {
    std::vector<double> first, second, warm;
    for (int i = 0; i < s.samples; ++i) {
      if (s.pauseMs > 0) usleep(static_cast<useconds_t>(s.pauseMs) * 1000);
      double f[3];
      if (!Spawn(s, job, f)) {
        ++failures;
        continue;
      }
      first.push_back(f[0]);
      second.push_back(f[1]);
      warm.push_back(f[2]);
    }
    if (first.empty()) continue;
    const double w = Median(warm);
    std::printf("%-7s %8.2f %8.2f %8.2f %8.2f %8.2f %8s %9.2f %9.2f\n", job.c_str(), w,
                Median(first), Worst(first), Median(second), Worst(second), "", Median(first) / w,
                Worst(first) / w);
    std::fflush(stdout);
  }
  if (failures > 0) std::printf("%d samples failed\n", failures);
  return failures > 0 ? 1 : 0;
}
