#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/Host.h"

// Thrown by MemoryHost::End so that a test gets control back from deep inside
// a search, the way the real program would have stopped there.
struct ProgramEnded {};

// MemoryHost: a host with no display, for tests and benchmarks.
//
// It keeps the mirror (which is what the window would show), a scripted clock,
// scripted dialog answers, and a script of user actions keyed by pump call
// ("at the 5th pump, click btnStop"). It records errors shown and whether the
// program ended. It does not draw, queue real events or time anything.
class MemoryHost final : public Host {
 public:
  using Action = std::function<void(MemoryHost&)>;

  MemoryHost();

  // Runs `action` inside the pump call numbered `pump` (counting from 1).
  void At(std::uint64_t pump, Action action);
  // Runs `action` inside every pump call from now on (after the scripted ones).
  void EveryPump(Action action);

  // Answers for the dialogs, taken in order; an empty queue answers "cancelled".
  std::deque<std::string> openAnswers;
  std::deque<std::string> saveAnswers;
  // Time of day in seconds since midnight.
  double now = 0.0;

  std::vector<std::string> errors;
  bool ended = false;
  // Called at every Redraw, with the mirror as it would be drawn.
  Action onRedraw;
  int redraws = 0;

  std::string OpenDialog() override;
  std::string SaveDialog() override;
  void Redraw() override;
  double Clock() override { return now; }
  void ShowError(std::string_view message) override { errors.emplace_back(message); }
  [[noreturn]] void End() override;

 protected:
  void Pump() override;

 private:
  void Schedule();

  std::multimap<std::uint64_t, Action> script_;
  std::vector<Action> every_;
};
