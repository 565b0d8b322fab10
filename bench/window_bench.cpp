// What the real window adds to a search: the same 10-letter search with
// "Allow Shorter Words" and "Anagram Output" ticked, once through the
// in-memory host and once through the Qt host with its window on screen
// (Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <memory>

#include "app/MainWindow.h"
#include "host/MemoryHost.h"
#include "host/QtHost.h"
#include "search/frmMain.h"

namespace {

constexpr const char* kWord = "abcdefghij";

void BM_SearchInMemory(benchmark::State& state) {
  MemoryHost host;
  frmMain form(host);
  host.UserClick(Control::chkShort);  // "Anagram Output" starts ticked
  host.UserEdit(Control::txtInput, kWord);
  for (auto _ : state) host.UserClick(Control::btnFind);
  state.counters["words"] = form.lngFound;
}

void BM_SearchInWindow(benchmark::State& state) {
  MainWindow window;
  QtHost host(window.Widgets(), QDir::homePath());
  frmMain form(host);
  window.show();
  QCoreApplication::processEvents();
  window.chkShort->click();
  host.UserEdit(Control::txtInput, kWord);
  host.Sync();
  for (auto _ : state) window.btnFind->click();  // as the user's click arrives
  state.counters["words"] = form.lngFound;
  state.counters["event_rounds"] =
      static_cast<double>(host.EventRounds()) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_SearchInMemory)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_SearchInWindow)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
