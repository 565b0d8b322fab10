// What the real window adds to a search, and how responsive it stays.
//
// The same 10-letter search ("Allow Shorter Words" and "Anagram Output"
// ticked) runs through the Qt host with its window on screen (Qt's offscreen
// platform unless QT_QPA_PLATFORM says otherwise), beside the same search
// through the in-memory host as the floor. While it runs, a 1 ms timer records
// when events are really served, and a Stop click is scheduled part-way in.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <vector>

#include "app/MainWindow.h"
#include "bench/Floor.h"
#include "bench/WordFile.h"
#include "host/MemoryHost.h"
#include "host/QtHost.h"
#include "search/frmMain.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kWord = "abcdefghij";

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

struct Window {
  MainWindow window;
  QtHost host{window.Widgets(), QDir::homePath()};
  frmMain form{host};

  Window() {
    window.show();
    QCoreApplication::processEvents();
    window.chkShort->click();
    host.UserEdit(Control::txtInput, kWord);
    host.Sync();
  }
};

void BM_SearchInWindow(benchmark::State& state) {
  Window w;
  MemoryHost memory;
  frmMain inMemory(memory);
  memory.UserClick(Control::chkShort);  // "Anagram Output" starts ticked
  memory.UserEdit(Control::txtInput, kWord);

  AgainstFloor(
      state, [&] { w.window.btnFind->click(); },  // as the user's click arrives
      [&] { memory.UserClick(Control::btnFind); });
  state.counters["words"] = w.form.lngFound;
}
BENCHMARK(BM_SearchInWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

// A 1 ms timer that notes when events are really served: its ticks can only
// run when the work lets the window serve events.
struct Probe {
  QTimer timer;
  std::vector<Clock::time_point> served;

  Probe() {
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [this] { served.push_back(Clock::now()); });
  }
  void Start() {
    served.clear();
    timer.start();
  }
  // The longest time from `start` to `end` in which no events were served.
  double LongestGap(Clock::time_point start, Clock::time_point end) {
    timer.stop();
    double longest = 0;
    Clock::time_point last = start;
    for (Clock::time_point t : served) {
      if (t < start) continue;
      t = std::min(t, end);
      longest = std::max(longest, Ms(t - last));
      last = t;
    }
    return std::max(longest, Ms(end - last));
  }
};

// The longest time between two rounds of real event processing during a
// search, and how long a Stop clicked part-way takes to end it.
void BM_Responsiveness(benchmark::State& state) {
  Window w;
  Probe probe;
  double longestGap = 0;
  double slowestStop = 0;
  for (auto _ : state) {
    // Part-way: a whole search takes about 22 ms here, and events are first
    // served a frame (12 ms) after the click.
    const auto stopAfter = std::chrono::milliseconds(5);
    probe.Start();
    const Clock::time_point start = Clock::now();
    QTimer::singleShot(stopAfter, w.window.btnStop, &QPushButton::click);
    w.window.btnFind->click();
    const Clock::time_point end = Clock::now();
    longestGap = std::max(longestGap, probe.LongestGap(start, end));
    slowestStop = std::max(slowestStop, Ms(end - (start + stopAfter)));
    if (w.form.lngFound >= 9864100) state.SkipWithError("the search ended before the Stop");
  }
  state.counters["longest_gap_ms"] = longestGap;
  state.counters["stop_ms"] = slowestStop;
}
BENCHMARK(BM_Responsiveness)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same for loading a word list of `range(0)` lines, grouped by letter or
// shuffled (which the load must group itself once it has read the file).
void BM_LoadResponsiveness(benchmark::State& state) {
  const std::string& file = WordFile(static_cast<int>(state.range(0)), state.range(1) != 0);
  Window w;
  Probe probe;
  double longestGap = 0;
  for (auto _ : state) {
    probe.Start();
    QCoreApplication::processEvents();
    const Clock::time_point start = Clock::now();
    w.form.LoadDictionary(file);
    const Clock::time_point end = Clock::now();
    longestGap = std::max(longestGap, probe.LongestGap(start, end));
  }
  state.counters["words"] = w.form.lngDictWords;
  state.counters["longest_gap_ms"] = longestGap;
}
BENCHMARK(BM_LoadResponsiveness)
    ->ArgNames({"lines", "shuffled"})
    ->Args({kLines, 0})
    ->Args({kLines, 1})
    ->Args({5 * kLines, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
