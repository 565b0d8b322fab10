#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QImage>
#include <QRect>

// Desktop: a virtual X server with a real window manager, the program on it,
// and a pair of hands (xdotool) on its keyboard and mouse.
//
// It starts Xvfb and openbox, starts the program with the environment a test
// asks for (screen scaling, a colour theme), types, presses keys, clicks, and
// reads back what a person could see: which windows are up and where, and
// screenshots. Every wait is a bounded poll on a condition. It does not look
// inside the program: no widget, mirror or state is reachable from here.
class Desktop {
 public:
  struct Screen {
    int width;
    int height;
  };

  // Starts the X server and its window manager. On failure, Error() says why.
  explicit Desktop(Screen screen = {1024, 768});
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  const std::string& Error() const { return error_; }
  const std::string& Display() const { return display_; }

  // Starts a session bus (dbus-daemon) for the programs launched from now on,
  // as a desktop session has one, and returns its address; empty (with
  // Error()) if it does not start. The accessibility bus starts from it when
  // a screen reader asks for it (tests/ScreenReader.h).
  std::string StartSessionBus();

  // Starts the program with these variables added to a clean environment (HOME
  // among them replaces the scratch home), in `folder` as its current folder if
  // one is given, and waits for its window. False (with Error()) if it does not
  // come up.
  bool Launch(const std::string& program, const std::map<std::string, std::string>& env = {},
              const std::string& folder = {});
  // Ends the program, if it runs.
  void Quit();
  // Holds the program still (as a machine too busy to run it does) or lets
  // it go on: keys pressed meanwhile wait for it in order, so that the keys
  // after one that starts a search reach the program while the search runs,
  // however short it is.
  void Hold(bool still) const;

  // Runs an X client (xdotool, xwininfo, xprop, import) on this display and
  // returns what it printed, or nothing if it failed.
  std::optional<std::string> X(const std::vector<std::string>& argv) const;

  // Real input, to whichever window has the keyboard focus. Characters the
  // keyboard layout lacks are put on spare keys first (see KeepOnKeymap).
  void Type(const std::string& text, int msPerKey = 30) const;
  void Keys(const std::vector<std::string>& keys) const;
  void Click(QPoint screenPoint) const;

  // The program's windows that are on screen (ids), the main window among them.
  std::vector<std::string> VisibleWindows() const;
  std::string MainWindow() const { return window_; }
  // Where a window's client area is on the screen, in pixels.
  QRect Geometry(const std::string& window) const;
  // The window manager's frame around it: left, right, top, bottom.
  std::vector<int> FrameExtents(const std::string& window) const;
  QImage Screenshot() const;

  // Polls `done` until it holds or `limit` passes.
  static bool WaitFor(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Waits for a window of the program with this exact title to be on screen.
  std::optional<std::string> WaitForWindow(const std::string& title) const;
  // Waits until the program has used no processor time for `quiet`, as a
  // person waits for a long load's count to settle before typing on (keys
  // meant for the next step would otherwise meet a disabled button). False if
  // it is still busy after `limit`.
  bool WaitUntilIdle(std::chrono::milliseconds quiet = std::chrono::milliseconds(300),
                     std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

 private:
  // xdotool types a character the layout lacks by binding it to a spare key
  // for that one key press and unbinding it at once, and a busy program that
  // looks the key up after the unbinding gets no character at all. So each
  // such character gets a spare key of its own for the session, as a layout
  // that has it would give it one; only when none is left does xdotool do it
  // its way.
  void KeepOnKeymap(const std::string& text) const;

  std::string error_;
  std::string display_;
  std::string scratch_;  // XDG_RUNTIME_DIR, HOME and the window manager's config
  pid_t server_ = -1;
  pid_t manager_ = -1;
  pid_t program_ = -1;
  pid_t bus_ = -1;
  std::string busAddress_;
  std::string window_;
  mutable std::set<char32_t> onKeymap_;
  mutable std::vector<int> spareKeys_;
  mutable bool spareKeysRead_ = false;
};
