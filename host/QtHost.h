#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/Host.h"

class QEvent;
class QFileDialog;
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

// QtHost: the host on real Qt widgets.
//
// It copies the mirror to the widgets (only the controls that changed) just
// before it processes events and whenever the program goes idle, and copies the
// user's typing, ticks and clicks into the mirror as they happen, raising the
// events. Changes it makes itself are never taken for the user's. It keeps the
// text boxes within their limits (in characters), and the input box to
// printable text in normal form C, runs tmrStats, the busy
// cursor, the two file dialogs, the clock, error messages and the end of the
// program, and turns the window's close request into Unload.
//
// Each opening of a file dialog is a new dialog, made in the folder of the file
// last chosen in it and destroyed, with everything it opened, when it closes:
// no opening inherits anything from the one before. After the first opening,
// the next one's dialog is made ahead, once the program waits for the user.
//
// It does not lay out the window, choose captions or decide what a key means;
// the window does. It does not own the widgets, which must outlive it.
class QtHost final : public QObject, public Host {
 public:
  // `wordListFolder` is where the open dialog first starts (the home folder if
  // it is missing); the save dialog first starts on the desktop, or at home.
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
  // How many times a pump call really served events.
  std::uint64_t EventRounds() const { return eventRounds_; }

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
  void OutputEdited();
  QString DialogFolder(bool save) const;
  std::unique_ptr<QFileDialog> MakeDialog(bool save) const;
  void PrepareDialogs();
  std::string RunDialog(bool save);

  QtWidgets widgets_;
  QLineEdit* input_ = nullptr;
  QPlainTextEdit* output_ = nullptr;
  // What the output view shows as the widget holds it, to tell what an edit inserted.
  QString outputShown_;
  QTimer tmrStats_;
  QString wordListFolder_;
  // The folder of the file last chosen in each dialog; empty until one is.
  QString openFolder_;
  QString saveFolder_;
  // The next opening's dialog of each kind, made while the program waited for
  // the user after the last one closed, never shown yet: open, then save.
  std::array<std::unique_ptr<QFileDialog>, 2> ready_;
  QTimer prepare_;
  bool lastSave_ = false;  // which kind closed last
  // Where the last dialog was on screen when it closed, until the window is
  // drawn again.
  QRect closedDialog_;
  std::chrono::steady_clock::time_point lastEvents_{};
  std::uint64_t eventRounds_ = 0;
  bool syncing_ = false;
};

// Text as the widgets hold it and as the logic holds it: UTF-8 in the logic,
// line breaks as CR LF in the logic and as single breaks in the widgets.
QString ToWidgetText(std::string_view text);
std::string FromWidgetText(const QString& text);
