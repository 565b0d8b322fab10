#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <limits>
#include <string>
#include <thread>

// The machine a figure was taken on, which every benchmark names at the top of
// its output: the CPU model and cores (from /proc/cpuinfo), the load average
// when it started (other work on the machine slows every figure), and whether
// the kernel hands out huge pages on request.
inline std::string CpuModel() {
  std::ifstream info("/proc/cpuinfo");
  for (std::string line; std::getline(info, line);) {
    if (line.rfind("model name", 0) == 0) {
      const auto colon = line.find(':');
      if (colon != std::string::npos) return line.substr(line.find_first_not_of(" \t", colon + 1));
    }
  }
  return "unknown";
}
inline std::string FirstLine(const char* file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}
inline std::string MachineLine() {
  return CpuModel() + ", " + std::to_string(std::thread::hardware_concurrency()) +
         " cores; load average " + FirstLine("/proc/loadavg").substr(0, 14) +
         "; transparent huge pages " + FirstLine("/sys/kernel/mm/transparent_hugepage/enabled");
}
// Registered before main runs, so the benchmark library prints it in the
// header of its output (and in the context of its JSON output).
inline const bool kMachineNamed = [] {
  benchmark::AddCustomContext("cpu_model", CpuModel());
  benchmark::AddCustomContext("machine", MachineLine());
  return true;
}();

// Times `job` `runs` times and returns the fastest run in milliseconds: the
// figure least disturbed by whatever else the machine is doing.
template <typename Job>
double FastestMs(int runs, Job&& job) {
  double best = std::numeric_limits<double>::infinity();
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    job();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  return best;
}

// Runs `job` and then `floor` once per benchmark iteration and reports the
// fastest run of each and their ratio. Running them in turn, rather than all of
// one and then all of the other, lets both see the same machine: on a shared
// virtual machine its speed drifts by tens of percent within a minute. The
// first run of each is reported too (first_ms, floor_first_ms): in a benchmark
// that runs first in its process, it is what a user meets in a program that
// has just started (bench/fresh.sh gathers it over fresh processes).
template <typename Job, typename FloorJob>
void AgainstFloor(benchmark::State& state, Job&& job, FloorJob&& floor) {
  double best = std::numeric_limits<double>::infinity();
  double floorBest = std::numeric_limits<double>::infinity();
  double first = -1;
  double floorFirst = -1;
  for (auto _ : state) {
    const double ms = FastestMs(1, job);
    const double floorMs = FastestMs(1, floor);
    if (first < 0) {
      first = ms;
      floorFirst = floorMs;
    }
    best = std::min(best, ms);
    floorBest = std::min(floorBest, floorMs);
  }
  state.counters["first_ms"] = first;
  state.counters["floor_first_ms"] = floorFirst;
  state.counters["ms"] = best;
  state.counters["floor_ms"] = floorBest;
  state.counters["x_floor"] = best / floorBest;
}
