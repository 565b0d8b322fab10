/*
 * Starts Orca for a display in a scratch home, with speech-dispatcher speaking through eSpeak NG
 * to a null ALSA device, and collects what Orca says. Orca's debug file is the other side of a
 * pseudo-terminal. A reader thread copies every byte from the master side to debug.log and, under
 * mutex_, appends each spoken utterance to said_ and stamps lastSaid_. The query and wait methods
 * read those under the same mutex, polling through processes::WaitFor. The destructor stops Orca
 * and speech-dispatcher before it stops and joins the reader, then removes the scratch folder.
 */
#include "tests/Orca.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/Processes.h"
#include "tests/TestFiles.h"

namespace {

namespace fs = std::filesystem;

// "... - SPEECH OUTPUT: 'text'{voice}" or "'text' {voice}" or "'text'[{voice}]".
const std::regex kSpeech(R"(SPEECH OUTPUT: '(.*)'\s*[\[{])");

void Write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << text;
}

}  // namespace

Orca::Orca(const std::string& display, const std::string& sessionBus) {
  // MakeScratch has already set error_ when it returns empty; nothing has been started yet.
  scratch_ = processes::MakeScratch("tarnwick-orca", error_);
  if (scratch_.empty()) return;
  const std::string home = scratch_ + "/home";
  // No sound card: ALSA's default device throws the sound away, and
  // speech-dispatcher, which Orca starts, speaks to it with eSpeak NG.
  Write(home + "/.asoundrc", "pcm.!default { type null }\nctl.!default { type hw card 0 }\n");
  Write(home + "/.config/speech-dispatcher/speechd.conf",
        "AudioOutputMethod \"alsa\"\n"
        "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
        "DefaultModule espeak-ng\n"
        "Timeout 5\n");
  fs::create_directories(scratch_ + "/prefs");

  terminal_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal_ < 0 || grantpt(terminal_) != 0 || unlockpt(terminal_) != 0) {
    error_ = "cannot make a terminal for Orca's log";
    return;
  }
  const std::string log = ptsname(terminal_);
  // Holding this side open means the master reports no hang-up when Orca closes the log, so reads
  // wait for data instead of ending the reader.
  keepOpen_ = open(log.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios raw{};
  if (keepOpen_ < 0 || tcgetattr(keepOpen_, &raw) != 0) {
    error_ = "cannot open Orca's log terminal " + log;
    return;
  }
  // Raw mode stops the line discipline from echoing or rewriting bytes, such as turning each
  // newline into CR LF, so split lines carry no stray carriage return.
  cfmakeraw(&raw);
  tcsetattr(keepOpen_, TCSANOW, &raw);
  // Set before the reader starts, so WaitUntilQuiet measures from here until the first utterance.
  lastSaid_ = std::chrono::steady_clock::now();
  log_.open(scratch_ + "/debug.log");
  reader_ = std::thread([this] { Read(); });

  std::vector<std::string> env = processes::BaseEnvironment();
  env.push_back("DISPLAY=" + display);
  env.push_back("HOME=" + home);
  env.push_back("XDG_RUNTIME_DIR=" + scratch_ + "/run");
  env.push_back("DBUS_SESSION_BUS_ADDRESS=" + sessionBus);
  env.push_back("LC_ALL=C.UTF-8");
  // Debian's own Python, whatever python3 is first on the path.
  orca_ = processes::Spawn({"/usr/bin/python3", "/usr/bin/orca", "--user-prefs",
                            scratch_ + "/prefs", "--debug-file", log},
                           env, scratch_ + "/orca.out");
  // Waits up to a minute for Orca's first announcement; on timeout the error carries Orca's own
  // output.
  if (!WaitToHear(0, std::regex("Screen reader on\\."), std::chrono::seconds(60))) {
    error_ = "Orca (package orca) did not start: " + ReadFile(scratch_ + "/orca.out");
  }
}

Orca::~Orca() {
  processes::Stop(orca_);
  // speech-dispatcher leaves Orca's process group as it starts; it is ours.
  std::ifstream pidFile(scratch_ + "/run/speech-dispatcher/pid/speech-dispatcher.pid");
  pid_t speech = -1;
  if (pidFile >> speech && speech > 0) kill(speech, SIGTERM);
  // Set only after Orca and speech-dispatcher are stopped, so the reader drains their last output
  // and leaves at its next idle 200 ms poll.
  stopping_ = true;
  if (reader_.joinable()) reader_.join();
  if (keepOpen_ >= 0) close(keepOpen_);
  if (terminal_ >= 0) close(terminal_);
  if (!scratch_.empty()) {
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
  }
}

void Orca::Read() {
  std::string pending;
  char buffer[65536];
  for (;;) {
    pollfd wait{terminal_, POLLIN, 0};
    const int ready = poll(&wait, 1, 200);
    if (ready < 0) break;
    if (ready == 0) {
      if (stopping_) break;
      continue;
    }
    const ssize_t n = read(terminal_, buffer, sizeof buffer);
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    log_.write(buffer, n).flush();
    std::size_t start = 0;
    // Every complete line is checked: with pending "ab\ncd", "ab" is checked, start becomes 3, and
    // "cd" waits for the rest of its line.
    for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = pending.substr(start, end - start);
      std::smatch said;
      // The plain find skips the regex on log lines without speech; the greedy capture keeps a
      // quote inside the utterance, as in 'don't'.
      if (line.find("SPEECH OUTPUT:") != std::string::npos &&
          std::regex_search(line, said, kSpeech)) {
        const std::lock_guard<std::mutex> lock(mutex_);
        said_.push_back(said[1]);
        lastSaid_ = std::chrono::steady_clock::now();
      }
    }
    pending.erase(0, start);
  }
}

std::vector<std::string> Orca::Said() const {
  return SaidSince(0);
}

std::vector<std::string> Orca::SaidSince(std::size_t from) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (from >= said_.size()) return {};
  return {said_.begin() + static_cast<std::ptrdiff_t>(from), said_.end()};
}

std::size_t Orca::Count() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return said_.size();
}

bool Orca::SaveLog(const std::string& path) const {
  std::error_code error;
  fs::copy_file(scratch_ + "/debug.log", path, fs::copy_options::overwrite_existing, error);
  return !error;
}

bool Orca::WaitToHear(std::size_t from, const std::regex& pattern,
                      std::chrono::milliseconds limit) const {
  return processes::WaitFor(
      [&] {
        for (const std::string& s : SaidSince(from)) {
          if (std::regex_match(s, pattern)) return true;
        }
        return false;
      },
      limit);
}

bool Orca::WaitUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) const {
  return processes::WaitFor(
      [&] {
        const std::lock_guard<std::mutex> lock(mutex_);
        // With quiet 1500 ms and the last utterance heard 1 s ago, it keeps polling about another
        // half second.
        return std::chrono::steady_clock::now() - lastSaid_ >= quiet;
      },
      limit);
}
