#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>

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

// Runs `job` once per benchmark iteration and reports its fastest run beside
// the fastest of `floorRuns` runs of `floor`, measured in the same process, and
// the ratio of the two.
template <typename Job, typename FloorJob>
void AgainstFloor(benchmark::State& state, Job&& job, FloorJob&& floor, int floorRuns = 7) {
  const double floorMs = FastestMs(floorRuns, floor);
  double best = std::numeric_limits<double>::infinity();
  for (auto _ : state) {
    best = std::min(best, FastestMs(1, job));
  }
  state.counters["ms"] = best;
  state.counters["floor_ms"] = floorMs;
  state.counters["x_floor"] = best / floorMs;
}
