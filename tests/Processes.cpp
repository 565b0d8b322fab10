/*
 * Starts, stops and waits for the helper processes of the display tests. Spawn forks a child that
 * leads its own process group, so Stop's signals to the negative pid reach whatever it started.
 * RunTool builds on Spawn and BaseEnvironment, and WaitFor is the bounded poll the other helpers
 * wait with.
 */
#include "tests/Processes.h"

#include "tests/TestFiles.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace processes {

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& log, int keepFd, std::optional<User> user,
            const std::string& folder) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The child: its own process group, so ending it ends whatever it started.
  setpgid(0, 0);
  // Exit code 126 tells an unusable folder apart from 127, a failure to become the user or start
  // the program.
  if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (out >= 0) {
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
  }
  const int null = open("/dev/null", O_RDONLY);
  if (null >= 0) dup2(null, STDIN_FILENO);
  // Inherited descriptors are closed so the child holds none of the test's pipes or terminals
  // open, except keepFd.
  for (int fd = 3; fd < 1024; ++fd) {
    if (fd != keepFd) close(fd);
  }
  // Groups and group id go first: once setuid drops root, they can no longer be changed.
  if (user && (setgroups(0, nullptr) != 0 || setgid(user->gid) != 0 || setuid(user->uid) != 0)) {
    std::fprintf(stderr, "cannot become user %d: %s\n", static_cast<int>(user->uid),
                 std::strerror(errno));
    _exit(127);
  }
  std::vector<char*> args, vars;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
  args.push_back(nullptr);
  vars.push_back(nullptr);
  // The pointers stay valid, since argv and env live on in the child's memory until exec.
  execvpe(args[0], args.data(), vars.data());
  std::fprintf(stderr, "cannot start %s: %s\n", args[0], std::strerror(errno));
  _exit(127);
}

void Stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(-pid, SIGTERM);
  kill(pid, SIGTERM);
  int status = 0;
  // Up to 200 polls of 10 ms give about two seconds after SIGTERM; then the group is killed and
  // the blocking waitpid reaps the process.
  for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  pid = -1;
}

bool Running(pid_t pid) {
  int status = 0;
  // A finished process is reaped here, so later calls for it return false.
  return pid > 0 && waitpid(pid, &status, WNOHANG) == 0;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // done is tried before the deadline, so it runs at least once even with a zero limit.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::vector<std::string> BaseEnvironment() {
  std::vector<std::string> env;
  for (char** v = environ; *v != nullptr; ++v) {
    const std::string var = *v;
    for (const char* keep : {"PATH=", "ASAN_OPTIONS=", "UBSAN_OPTIONS=", "LSAN_OPTIONS="}) {
      if (var.rfind(keep, 0) == 0) env.push_back(var);
    }
  }
  return env;
}

std::optional<std::string> RunTool(const std::vector<std::string>& argv,
                                   const std::vector<std::string>& env, const std::string& out) {
  // A tool that hangs fails the step instead.
  std::vector<std::string> command = {"timeout", "10"};
  command.insert(command.end(), argv.begin(), argv.end());
  std::vector<std::string> vars = BaseEnvironment();
  vars.insert(vars.end(), env.begin(), env.end());
  // Spawn appends to its log, so the old file is removed for the output to hold this run alone.
  std::filesystem::remove(out);
  const pid_t pid = Spawn(command, vars, out);
  int status = 0;
  // timeout exits nonzero when it ends a hung tool, so that case returns nothing too.
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  return ReadFile(out);
}

std::string MakeScratch(const std::string& prefix, std::string& error) {
  std::string folder = "/tmp/" + prefix + "-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) {
    error = std::string("cannot make a scratch folder: ") + std::strerror(errno);
    return {};
  }
  std::filesystem::create_directories(folder + "/home");
  std::filesystem::create_directories(folder + "/run");
  chmod((folder + "/run").c_str(), 0700);
  return folder;
}

}  // namespace processes
