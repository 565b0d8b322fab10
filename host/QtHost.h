#pragma once

// QtHost: the host on real Qt widgets.
//
// It copies the mirror to the widgets (only the controls that changed) just
// before it processes events and whenever the program goes idle, and copies the
// user's typing, ticks and clicks into the mirror as they happen, raising the
// events. Changes it makes itself are never taken for the user's. It keeps the
// text boxes within their limits and the input box to printable text in normal
// form C (the rules are in WidgetText.h), runs tmrStats, the busy cursor, the
// clock, error messages and the end of the program, hands the two file dialogs
// to OpenSaveDialogs, and turns the window's close request into Unload.
//
// It does not lay out the window, choose captions or decide what a key means;
// the window does. It does not own the widgets, which must outlive it.

#include <QEvent>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/Host.h"
#include "host/OpenSaveDialogs.h"

class QLineEdit;
class QPlainTextEdit;
class QWidget;

// The widgets a QtHost serves: the window and one widget per control. tmrStats
// has none; the host keeps the timer itself.
struct QtWidgets {
  QWidget* window = nullptr;
  std::array<QWidget*, kControlCount> controls{};

  QWidget*& operator[](Control c) { return controls[static_cast<std::size_t>(c)]; }
  QWidget* operator[](Control c) const { return controls[static_cast<std::size_t>(c)]; }
};

class QtHost final : public QObject, public Host {
 public:
  // `wordListFolder` is where the open dialog first starts (see OpenSaveDialogs).
  QtHost(const QtWidgets& widgets, QString wordListFolder);
  ~QtHost() override;

  // Copies every control that changed in the mirror to its widget.
  void Sync();

  std::string OpenDialog() override;
  std::string SaveDialog() override;
  void Redraw() override;
  double Clock() override;
  void ShowError(std::string_view message) override;
  [[noreturn]] void End() override;

  const QTimer& StatsTimer() const { return tmrStats_; }

  // How often a search's pump call really serves events, and how many calls
  // pass between two looks at the clock. The frame is counted from the end of
  // one round of events to the start of the next, so with the round itself
  // and the calls between two looks at the clock, events wait at most about
  // 15 ms.
  static constexpr std::chrono::milliseconds kFrame{12};
  static constexpr std::uint64_t kClockStride = 256;
  // How long Redraw waits at most for the window manager to take a closed
  // dialog off the window.
  static constexpr std::chrono::milliseconds kDialogGone{100};

 protected:
  void Pump() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Attach(Control c, QWidget* widget);
  void Apply(Control c);
  void ApplyOutput(const QString& text);
  void OutputEdited();

  QtWidgets widgets_;
  QLineEdit* input_ = nullptr;
  QPlainTextEdit* output_ = nullptr;
  // What the output view shows as the widget holds it, to tell what an edit inserted.
  QString outputShown_;
  QTimer tmrStats_;
  OpenSaveDialogs dialogs_;
  std::chrono::steady_clock::time_point lastEvents_{};
  bool syncing_ = false;
};
