#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// Wayland: a headless Wayland compositor (sway) with the program on it as a
// native Wayland client, and a pair of hands (wtype) on its keyboard.
//
// It starts sway on its headless back end with no input devices and no X
// server beside it, in a private runtime folder (0700) of its own, and as the
// unprivileged user `nobody` when the test runs as root (sway refuses to run as
// root). It starts the program with Qt's Wayland platform, types, presses
// keys, reads the compositor's list of the program's windows, closes a window
// with the compositor's own command, and ends everything it started. Every
// wait is a bounded poll. It does not look inside the program.
class Wayland {
 public:
  // One of the program's windows as the compositor sees it.
  struct Window {
    long long id = 0;  // the compositor's container id
    std::string title;
    std::string shell;  // "xdg_shell" for a native Wayland window
    bool visible = false;
    bool focused = false;
  };

  // Starts the compositor. On failure, Error() says why.
  Wayland();
  ~Wayland();
  Wayland(const Wayland&) = delete;
  Wayland& operator=(const Wayland&) = delete;

  const std::string& Error() const { return error_; }

  // Starts the program and waits for its window with this title to be
  // visible. False (with Error()) if it does not come up.
  bool Launch(const std::string& program, const std::string& title);

  // Real input, to whichever window has the keyboard focus.
  void Type(const std::string& text) const;
  // Key names as xkb spells them ("Return", "Escape"); `alt` holds Alt down.
  void Key(const std::string& key, bool alt = false) const;

  // The program's windows, in the compositor's order.
  std::vector<Window> Windows() const;
  // Waits for a visible window of the program with this exact title.
  std::optional<Window> WaitForWindow(const std::string& title) const;
  // Asks the compositor to close this window, as its close button would.
  bool Close(const Window& window) const;
  // Waits for the program to end; its exit status, or nothing if it did not.
  std::optional<int> WaitForExit(std::chrono::milliseconds limit);

 private:
  std::optional<std::string> Run(const std::vector<std::string>& argv,
                                 const std::vector<std::string>& env) const;
  std::optional<std::string> Sway(const std::vector<std::string>& args) const;
  void Wtype(const std::vector<std::string>& args) const;

  std::string error_;
  std::string scratch_;     // the program's runtime folder and home, the logs
  std::string compositor_;  // the compositor's runtime folder: its sockets and config
  std::string socket_;      // the Wayland display, as a full path
  std::string ipc_;         // the compositor's command socket
  pid_t sway_ = -1;
  pid_t program_ = -1;
};
