/*
 * Runs a private X desktop for tests. The constructor makes a scratch folder, starts Xvfb
 * (learning its display number through a pipe), then starts openbox and waits until the root
 * window names a window manager. StartSessionBus and Launch start further processes that get
 * DISPLAY, the scratch HOME and runtime folder, and, once StartSessionBus has run, the bus
 * address, so the bus must start before Launch for the program to see it. Every X client, whether
 * for input, window queries or screenshots, runs through X on this display. The destructor stops
 * the program, bus, manager and server in that order, then deletes the scratch folder.
 */
#include "tests/Desktop.h"

#include "tests/Processes.h"
#include "tests/TestFiles.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <QString>

extern char** environ;

namespace {

namespace fs = std::filesystem;

using processes::BaseEnvironment;
using processes::Running;
using processes::RunTool;
using processes::Spawn;
using processes::Stop;

// The first line a process writes to the pipe `fd` (waiting 10 seconds at
// most), without its line end; empty if none comes. Closes `fd`.
std::string FirstLine(int fd) {
  std::string line;
  pollfd wait{fd, POLLIN, 0};
  char buffer[256];
  // Stops once a newline has arrived, when poll times out after 10 s or fails, or when read
  // reports end of file or an error.
  while (line.find('\n') == std::string::npos && poll(&wait, 1, 10000) > 0) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  const std::size_t end = line.find('\n');
  // Anything after the first newline is dropped, and text with no newline at all counts as no
  // line.
  return end == std::string::npos ? std::string() : line.substr(0, end);
}

// The number after `label` in xwininfo's report.
int Field(const std::string& report, const std::string& label) {
  const std::size_t at = report.find(label);
  // A missing label gives -1; atoi skips the blanks after the label and reads the digits.
  return at == std::string::npos ? -1 : std::atoi(report.c_str() + at + label.size());
}

}  // namespace

Desktop::Desktop(Screen screen) {
  scratch_ = processes::MakeScratch("tarnwick-desktop", error_);
  // An empty path from MakeScratch ends construction here, before any process is started.
  if (scratch_.empty()) return;

  // Xvfb picks a free display itself and writes its number to this pipe.
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    error_ = "cannot make a pipe";
    return;
  }
  // With the default screen this is "1024x768x24", a 24-bit depth.
  const std::string size =
      std::to_string(screen.width) + "x" + std::to_string(screen.height) + "x24";
  // -noreset keeps the server from resetting when its last client disconnects, and -nolisten tcp
  // keeps it off the network.
  server_ = Spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", size, "-dpi",
                   "96", "-nolisten", "tcp", "-noreset"},
                  BaseEnvironment(), scratch_ + "/xvfb.log", pipeFds[1]);
  // The parent closes its copy of the write end so that, if Xvfb exits without writing,
  // FirstLine's read sees end of file instead of waiting out the 10 seconds.
  close(pipeFds[1]);
  const std::string number = FirstLine(pipeFds[0]);
  if (number.empty() || !Running(server_)) {
    error_ = "the virtual X server (Xvfb, package xvfb) did not start: " +
             ReadFile(scratch_ + "/xvfb.log");
    return;
  }
  display_ = ":" + number;

  std::vector<std::string> env = BaseEnvironment();
  env.push_back("DISPLAY=" + display_);
  env.push_back("HOME=" + scratch_ + "/home");
  manager_ = Spawn({"openbox"}, env, scratch_ + "/openbox.log");
  // xprop prints "window id" only when _NET_SUPPORTING_WM_CHECK is set on the root window, which a
  // running window manager sets; this is polled for WaitFor's default 10 seconds.
  const bool managed = WaitFor([&] {
    const auto check = X({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
    return check && check->find("window id") != std::string::npos;
  });
  if (!managed) {
    error_ = "the window manager (openbox, package openbox) did not start: " +
             ReadFile(scratch_ + "/openbox.log");
  }
}

// Quit runs first, so the program ends before the bus, window manager and server it uses.
Desktop::~Desktop() {
  Quit();
  Stop(bus_);
  Stop(manager_);
  Stop(server_);
  if (!scratch_.empty()) {
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
  }
}

std::string Desktop::StartSessionBus() {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    error_ = "cannot make a pipe";
    return {};
  }
  std::vector<std::string> env = BaseEnvironment();
  env.push_back("DISPLAY=" + display_);
  env.push_back("HOME=" + scratch_ + "/home");
  env.push_back("XDG_RUNTIME_DIR=" + scratch_ + "/run");
  // Uses the same pipe handshake as the constructor: dbus-daemon prints its address to the
  // descriptor named on its command line.
  bus_ = Spawn(
      {"dbus-daemon", "--session", "--nofork", "--print-address=" + std::to_string(pipeFds[1])},
      env, scratch_ + "/dbus.log", pipeFds[1]);
  close(pipeFds[1]);
  const std::string address = FirstLine(pipeFds[0]);
  if (address.empty() || !Running(bus_)) {
    error_ = "the session bus (dbus-daemon, package dbus) did not start: " +
             ReadFile(scratch_ + "/dbus.log");
    return {};
  }
  // Kept so that every later Launch passes it as DBUS_SESSION_BUS_ADDRESS.
  busAddress_ = address;
  return busAddress_;
}

bool Desktop::Launch(const std::string& program, const std::map<std::string, std::string>& env,
                     const std::string& folder) {
  std::vector<std::string> vars = BaseEnvironment();
  vars.push_back("DISPLAY=" + display_);
  // The scratch home is added only when the test gives no HOME, so the test's HOME is the one the
  // program gets.
  if (env.count("HOME") == 0) vars.push_back("HOME=" + scratch_ + "/home");
  vars.push_back("XDG_RUNTIME_DIR=" + scratch_ + "/run");
  if (!busAddress_.empty()) vars.push_back("DBUS_SESSION_BUS_ADDRESS=" + busAddress_);
  for (const auto& [name, value] : env) vars.push_back(name + "=" + value);
  program_ = Spawn({program}, vars, scratch_ + "/program.log", -1, std::nullopt, folder);
  // Waits up to 10 seconds for a visible window with exactly this title.
  const auto window = WaitForWindow("Tarnwick v1f");
  if (!window) {
    error_ = "the program's window did not come up: " + ReadFile(scratch_ + "/program.log");
    return false;
  }
  window_ = *window;
  // Its keyboard focus, as after a click on its title bar.
  X({"xdotool", "windowactivate", window_});
  // xdotool prints the active window's id with a line end, hence the comparison with window_ plus
  // a newline.
  WaitFor([&] { return X({"xdotool", "getactivewindow"}).value_or("") == window_ + "\n"; });
  return true;
}

void Desktop::Hold(bool still) const {
  // Only a positive pid is signalled; the pid starts at -1, so nothing is sent before a Launch.
  if (program_ > 0) kill(program_, still ? SIGSTOP : SIGCONT);
}

void Desktop::Quit() {
  Stop(program_);
  window_.clear();
}

std::optional<std::string> Desktop::X(const std::vector<std::string>& argv) const {
  return RunTool(argv, {"DISPLAY=" + display_}, scratch_ + "/x.out");
}

void Desktop::KeepOnKeymap(const std::string& text) const {
  // Text that is all ASCII needs no keymap change, and xmodmap never runs for it.
  if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) return;
  // The keymap is read once per Desktop; the spare keys found then are used up and never refilled.
  if (!spareKeysRead_) {
    spareKeysRead_ = true;
    // "keycode  93 =" with nothing after it is a spare key; the lowest
    // keycode the server has is left alone.
    std::istringstream map(X({"xmodmap", "-pke"}).value_or(""));
    for (std::string line; std::getline(map, line);) {
      std::istringstream words(line);
      std::string keycode, equals, more;
      int code = 0;
      // The final read into `more` must fail, meaning nothing follows the equals sign.
      if (words >> keycode >> code >> equals && keycode == "keycode" && equals == "=" &&
          !(words >> more) && code > 8) {
        spareKeys_.push_back(code);
      }
    }
  }
  // Decoding through QString walks code points, not UTF-8 bytes.
  for (const char32_t c : QString::fromStdString(text).toUcs4()) {
    if (c < 0x80 || onKeymap_.count(c) != 0 || spareKeys_.empty()) continue;
    // Latin-1's characters have keysyms of their own number, the rest
    // 0x1000000 plus theirs.
    char keysym[16];
    // For example, é (0xE9) gives keysym 0xe9, and € (0x20AC) gives 0x10020ac.
    std::snprintf(keysym, sizeof keysym, "0x%x", c < 0x100 ? c : 0x1000000 | c);
    const std::string key = std::to_string(spareKeys_.back());
    // The keysym is given twice, for the key unshifted and shifted, so Shift does not change it;
    // the key is taken from the list only once xmodmap succeeds.
    if (!X({"xmodmap", "-e", "keycode " + key + " = " + keysym + " " + keysym})) continue;
    spareKeys_.pop_back();
    onKeymap_.insert(c);
  }
}

void Desktop::Type(const std::string& text, int msPerKey) const {
  KeepOnKeymap(text);
  // xdotool reads the text in its locale's encoding: UTF-8, whatever the test's.
  X({"env", "LC_ALL=C.UTF-8", "xdotool", "type", "--delay", std::to_string(msPerKey), text});
}

void Desktop::Keys(const std::vector<std::string>& keys) const {
  std::vector<std::string> argv = {"xdotool", "key", "--delay", "60"};
  argv.insert(argv.end(), keys.begin(), keys.end());
  X(argv);
}

void Desktop::Click(QPoint p) const {
  X({"xdotool", "mousemove", std::to_string(p.x()), std::to_string(p.y()), "click", "1"});
}

std::vector<std::string> Desktop::VisibleWindows() const {
  std::vector<std::string> ids;
  if (program_ <= 0) return ids;
  std::istringstream list(
      X({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(program_)}).value_or(""));
  for (std::string id; std::getline(list, id);) {
    if (!id.empty()) ids.push_back(id);
  }
  return ids;
}

QRect Desktop::Geometry(const std::string& window) const {
  // A failed xwininfo leaves the report empty, so every field reads -1.
  const std::string report = X({"xwininfo", "-id", window}).value_or("");
  return {Field(report, "Absolute upper-left X:"), Field(report, "Absolute upper-left Y:"),
          Field(report, "Width:"), Field(report, "Height:")};
}

std::vector<int> Desktop::FrameExtents(const std::string& window) const {
  const std::string report = X({"xprop", "-id", window, "_NET_FRAME_EXTENTS"}).value_or("");
  std::vector<int> extents;
  // xprop prints the values after "=", separated by commas; an unset property prints no "=" and
  // gives an empty vector.
  const std::size_t at = report.find('=');
  if (at == std::string::npos) return extents;
  std::istringstream numbers(report.substr(at + 1));
  for (std::string n; std::getline(numbers, n, ',');) extents.push_back(std::atoi(n.c_str()));
  return extents;
}

QImage Desktop::Screenshot() const {
  const std::string file = scratch_ + "/screen.png";
  X({"import", "-window", "root", "png:" + file});
  return QImage(QString::fromStdString(file));
}

bool Desktop::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  return processes::WaitFor(done, limit);
}

bool Desktop::WaitUntilIdle(std::chrono::milliseconds quiet,
                            std::chrono::milliseconds limit) const {
  // User and system time, in clock ticks: fields 14 and 15 of /proc/PID/stat,
  // counted after the command's closing parenthesis (the command may hold spaces).
  auto ticks = [this]() -> long long {
    std::ifstream stat("/proc/" + std::to_string(program_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    // Skipping ") " puts field 3 (the state) first, so the loop counts from 3. A missing stat file
    // gives no ')' and -1.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long total = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i >= 14) total += std::atoll(field.c_str());
    }
    return total;
  };
  if (program_ <= 0) return false;
  const auto end = std::chrono::steady_clock::now() + limit;
  // Idle means the tick total stayed the same for `quiet`, sampled every 50 ms; with 300 ms, about
  // six unchanged samples in a row.
  long long last = ticks();
  auto still = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const long long now = ticks();
    if (now < 0) return false;  // the program is gone
    // Any change in the total restarts the quiet period.
    if (now != last) {
      last = now;
      still = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - still >= quiet) {
      return true;
    }
  }
  return false;
}

std::optional<std::string> Desktop::WaitForWindow(const std::string& title) const {
  std::string found;
  const bool up = WaitFor([&] {
    if (program_ > 0 && !Running(program_)) return false;
    // The ^ and $ anchor xdotool's pattern so that only the whole title matches; only the first id
    // printed is kept.
    const auto ids = X({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
    if (!ids || ids->empty()) return false;
    found = ids->substr(0, ids->find('\n'));
    return true;
  });
  if (!up) return std::nullopt;
  return found;
}
