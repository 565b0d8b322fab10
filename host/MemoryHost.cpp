#include "host/MemoryHost.h"

#include <algorithm>
#include <limits>
#include <utility>

MemoryHost::MemoryHost() {
  Schedule();
}

void MemoryHost::At(std::uint64_t pump, Action action) {
  script_.emplace(pump, std::move(action));
  Schedule();
}

void MemoryHost::EveryPump(Action action) {
  every_.push_back(std::move(action));
  Schedule();
}

std::string MemoryHost::OpenDialog() {
  if (openAnswers.empty()) return {};
  std::string name = std::move(openAnswers.front());
  openAnswers.pop_front();
  return name;
}

std::string MemoryHost::SaveDialog() {
  if (saveAnswers.empty()) return {};
  std::string name = std::move(saveAnswers.front());
  saveAnswers.pop_front();
  return name;
}

void MemoryHost::Redraw() {
  ++redraws;
  if (onRedraw) onRedraw(*this);
  ClearDirty();
}

void MemoryHost::End() {
  ended = true;
  throw ProgramEnded{};
}

void MemoryHost::Pump() {
  // Take the actions out first: an action may schedule more, or re-enter.
  auto [first, last] = script_.equal_range(pumps_);
  std::vector<Action> due;
  for (auto it = first; it != last; ++it) due.push_back(std::move(it->second));
  script_.erase(first, last);
  Schedule();
  for (Action& a : due) a(*this);
  for (std::size_t i = 0; i < every_.size(); ++i) every_[i](*this);
  ClearDirty();
}

void MemoryHost::Schedule() {
  // Skip the pump calls nothing is scripted for, so a benchmark through this
  // host pays only the counter.
  if (!every_.empty()) {
    nextPump_ = pumps_ + 1;
  } else if (!script_.empty()) {
    nextPump_ = std::max(script_.begin()->first, pumps_ + 1);
  } else {
    nextPump_ = std::numeric_limits<std::uint64_t>::max();
  }
}
