/*
 * Runs a headless sway compositor for a test and drives one program on it. The constructor makes a
 * scratch folder and a private runtime folder for sway, writes sway's config, and spawns sway. It
 * then polls until both sockets appear and swaymsg answers. Launch spawns the program as a Wayland
 * client with its own runtime folder and home under scratch_, then polls the compositor's tree for
 * the program's window. Keys go through wtype, and queries and closes go through swaymsg, both
 * pointed at the sockets found at startup. error_ holds the reason for a failure, and the
 * destructor stops both processes and removes both folders.
 */
#include "tests/Wayland.h"

#include "tests/Processes.h"
#include "tests/TestFiles.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using processes::BaseEnvironment;
using processes::Running;
using processes::RunTool;
using processes::Spawn;
using processes::Stop;
using processes::User;
using processes::WaitFor;

// The first entry of `folder` whose name starts with `prefix`, other than a lock file.
std::string Find(const std::string& folder, const std::string& prefix) {
  // The error code makes a missing or unreadable folder yield no entries instead of throwing, so
  // the result is empty until sway has made its files.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    // The socket's ".lock" file shares its prefix, so it is skipped.
    if (name.rfind(prefix, 0) == 0 && !name.ends_with(".lock")) return entry.path().string();
  }
  return {};
}

// Walks the get_tree JSON depth first, visiting a node before its tiled and floating children, and
// keeps every node whose pid is the program's. A node without a pid reads as -1 and never matches.
void Collect(const QJsonObject& node, pid_t pid, std::vector<Wayland::Window>& out) {
  if (node.value("pid").toInteger(-1) == pid) {
    out.push_back({node.value("id").toInteger(), node.value("name").toString().toStdString(),
                   node.value("shell").toString().toStdString(), node.value("visible").toBool(),
                   node.value("focused").toBool()});
  }
  for (const char* children : {"nodes", "floating_nodes"}) {
    for (const QJsonValue child : node.value(children).toArray()) {
      Collect(child.toObject(), pid, out);
    }
  }
}

}  // namespace

Wayland::Wayland() {
  scratch_ = processes::MakeScratch("tarnwick-wayland", error_);
  if (scratch_.empty()) return;

  // The compositor's runtime folder belongs to the user it runs as, and no one
  // else may enter it, as a login's runtime folder.
  std::optional<User> user;
  // As root, sway runs as nobody, in a folder under /tmp that is later handed to that user.
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) {
      error_ = "sway refuses to run as root, and there is no user \"nobody\" to run it as";
      return;
    }
    user = User{nobody->pw_uid, nobody->pw_gid};
    char runtime[] = "/tmp/tarnwick-sway-XXXXXX";
    if (mkdtemp(runtime) == nullptr) {
      error_ = std::string("cannot make the compositor's folder: ") + std::strerror(errno);
      return;
    }
    compositor_ = runtime;
  } else {
    compositor_ = scratch_ + "/compositor";
    fs::create_directories(compositor_);
  }
  // Only the folder's owner may enter it, as a runtime folder requires.
  chmod(compositor_.c_str(), 0700);
  // No X server beside it, so a program that cannot speak Wayland fails
  // instead of running through X unseen.
  std::ofstream(compositor_ + "/config") << "xwayland disable\n"
                                         << "output HEADLESS-1 resolution 1024x768\n";
  // The chown happens only when sway runs as another user; if it fails, sway is never spawned.
  if (user && chown(compositor_.c_str(), user->uid, user->gid) != 0) {
    error_ = std::string("cannot hand the compositor its folder: ") + std::strerror(errno);
    return;
  }

  std::vector<std::string> env = BaseEnvironment();
  env.push_back("XDG_RUNTIME_DIR=" + compositor_);
  env.push_back("HOME=" + compositor_);
  // A virtual output, no keyboards or mice of the machine's, and drawing in
  // memory: it needs no graphics card, seat or session.
  env.push_back("WLR_BACKENDS=headless");
  env.push_back("WLR_LIBINPUT_NO_DEVICES=1");
  env.push_back("WLR_RENDERER=pixman");
  sway_ =
      Spawn({"sway", "--config", compositor_ + "/config"}, env, scratch_ + "/sway.log", -1, user);
  // The sockets can exist before sway answers, so each try also needs swaymsg get_version to
  // succeed.
  const bool up = WaitFor([&] {
    if (!Running(sway_)) return false;
    socket_ = Find(compositor_, "wayland-");
    ipc_ = Find(compositor_, "sway-ipc.");
    return !socket_.empty() && !ipc_.empty() && Sway({"-t", "get_version"}).has_value();
  });
  if (!up) {
    error_ = "the Wayland compositor (sway, package sway) did not start: " +
             ReadFile(scratch_ + "/sway.log");
  }
}

// The program is stopped before its compositor. compositor_ is removed on its own because, under
// root, it lies outside scratch_.
Wayland::~Wayland() {
  Stop(program_);
  Stop(sway_);
  std::error_code ignored;
  if (!compositor_.empty()) fs::remove_all(compositor_, ignored);
  if (!scratch_.empty()) fs::remove_all(scratch_, ignored);
}

bool Wayland::Launch(const std::string& program, const std::string& title) {
  std::vector<std::string> env = BaseEnvironment();
  env.push_back("QT_QPA_PLATFORM=wayland");
  env.push_back("WAYLAND_DISPLAY=" + socket_);
  env.push_back("XDG_RUNTIME_DIR=" + scratch_ + "/run");
  env.push_back("HOME=" + scratch_ + "/home");
  // program_ must be set before WaitForWindow, because Windows matches nodes on this pid.
  program_ = Spawn({program}, env, scratch_ + "/program.log");
  const auto window = WaitForWindow(title);
  if (!window) {
    error_ = "the program's window did not come up on the compositor: " +
             ReadFile(scratch_ + "/program.log");
    return false;
  }
  return true;
}

// Every tool's output goes to the same scratch file.
std::optional<std::string> Wayland::Run(const std::vector<std::string>& argv,
                                        const std::vector<std::string>& env) const {
  return RunTool(argv, env, scratch_ + "/tool.out");
}

std::optional<std::string> Wayland::Sway(const std::vector<std::string>& args) const {
  // swaymsg talks to the command socket by path, so it needs no runtime folder in its environment.
  std::vector<std::string> argv = {"swaymsg", "--socket", ipc_};
  argv.insert(argv.end(), args.begin(), args.end());
  return Run(argv, {});
}

void Wayland::Wtype(const std::vector<std::string>& args) const {
  // Each run of wtype is a new virtual keyboard with a keymap of its own, and
  // the first keys that follow a new keymap can be lost: it waits a moment
  // before its first key. Keys then follow at 30 ms, as a quick typist's.
  std::vector<std::string> argv = {"wtype", "-s", "150", "-d", "30"};
  argv.insert(argv.end(), args.begin(), args.end());
  Run(argv, {"WAYLAND_DISPLAY=" + socket_, "XDG_RUNTIME_DIR=" + scratch_ + "/run"});
}

void Wayland::Type(const std::string& text) const {
  Wtype({"--", text});
}

void Wayland::Key(const std::string& key, bool alt) const {
  if (alt) {
    // -M presses Alt and -m releases it, so the key is pressed between the two.
    Wtype({"-M", "alt", "-k", key, "-m", "alt"});
  } else {
    Wtype({"-k", key});
  }
}

std::vector<Wayland::Window> Wayland::Windows() const {
  std::vector<Window> windows;
  // Before Launch, or after WaitForExit has reaped the program, program_ is -1, and no query is
  // made.
  if (program_ <= 0) return windows;
  // A failed swaymsg gives an empty string, which parses to an empty object and so to no windows.
  const std::string tree = Sway({"-t", "get_tree", "--raw"}).value_or("");
  const QJsonDocument json =
      QJsonDocument::fromJson(QByteArray(tree.data(), static_cast<qsizetype>(tree.size())));
  Collect(json.object(), program_, windows);
  return windows;
}

std::optional<Wayland::Window> Wayland::WaitForWindow(const std::string& title) const {
  std::optional<Window> found;
  WaitFor([&] {
    // A program that has ended stops the wait at once, with nothing found.
    if (!Running(program_)) return true;
    for (const Window& w : Windows()) {
      // When several windows match, the last one in tree order wins.
      if (w.title == title && w.visible) found = w;
    }
    return found.has_value();
  });
  return found;
}

bool Wayland::Close(const Window& window) const {
  // The criteria pick the container by id. True only means that swaymsg succeeded, not that the
  // window has closed.
  return Sway({"[con_id=" + std::to_string(window.id) + "]", "kill"}).has_value();
}

std::optional<int> Wayland::WaitForExit(std::chrono::milliseconds limit) {
  int status = 0;
  const bool ended =
      WaitFor([&] { return waitpid(program_, &status, WNOHANG) == program_; }, limit);
  if (!ended) return std::nullopt;
  // The pid is reaped, so the destructor must not Stop it.
  program_ = -1;
  // A signal maps past 128. For example, a program ended by SIGTERM (15) gives 143.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
