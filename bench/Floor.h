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

// Runs `job` and then `floor` once per benchmark iteration and reports the
// fastest run of each and their ratio. Running them in turn, rather than all of
// one and then all of the other, lets both see the same machine: on a shared
// virtual machine its speed drifts by tens of percent within a minute.
template <typename Job, typename FloorJob>
void AgainstFloor(benchmark::State& state, Job&& job, FloorJob&& floor) {
  double best = std::numeric_limits<double>::infinity();
  double floorBest = std::numeric_limits<double>::infinity();
  for (auto _ : state) {
    best = std::min(best, FastestMs(1, job));
    floorBest = std::min(floorBest, FastestMs(1, floor));
  }
  state.counters["ms"] = best;
  state.counters["floor_ms"] = floorBest;
  state.counters["x_floor"] = best / floorBest;
}
