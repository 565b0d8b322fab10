#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Processes for the tests that run the real program beside a display server:
// starting them with exactly the environment given, in a process group of
// their own, and ending them with whatever they started. It knows nothing of
// X, Wayland or the program.
namespace processes {

// A user to run a process as (a compositor that refuses to run as root).
struct User {
  uid_t uid;
  gid_t gid;
};

// Starts `argv` with exactly `env`, its output appended to `log` (file
// descriptor `keepFd`, if any, stays open in it), in a process group of its
// own, in `folder` if given, as `user` if given. Returns its process id, or -1.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& log, int keepFd = -1, std::optional<User> user = std::nullopt,
            const std::string& folder = {});
// Ends the process and its group (politely, then not), and sets `pid` to -1.
void Stop(pid_t& pid);
bool Running(pid_t pid);
// Polls `done` until it holds or `limit` passes.
bool WaitFor(const std::function<bool()>& done,
             std::chrono::milliseconds limit = std::chrono::seconds(10));
// The variables every process here gets: a path to find the tools, and the
// sanitizers' settings where the build has them.
std::vector<std::string> BaseEnvironment();
// Runs a tool (xdotool, swaymsg, ...) with the base environment plus `env`,
// bounded to 10 seconds like every wait here, and returns what it printed
// (written by way of `out`, a file), or nothing if it failed or hung.
std::optional<std::string> RunTool(const std::vector<std::string>& argv,
                                   const std::vector<std::string>& env, const std::string& out);
// Makes a scratch folder /tmp/PREFIX-XXXXXX with a `home` folder and a private
// (0700) `run` folder for a session's runtime files. Empty, with `error` set,
// when it cannot.
std::string MakeScratch(const std::string& prefix, std::string& error);

}  // namespace processes
