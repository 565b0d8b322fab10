#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

// Orca: Debian's screen reader, running on a desktop's display and session
// bus, and what it says.
//
// It starts Orca with preferences of its own (the defaults: the desktop
// keyboard layout, speech on) and speech-dispatcher speaking through a null
// sound device (no sound card is needed), and reads Orca's debug log, whose
// "SPEECH OUTPUT:" lines are exactly what it says aloud. The log goes to a
// terminal of its own, which Orca writes a line at a time (to a file it
// would write only every few kilobytes); the whole of it is kept, for a
// failure to show what Orca was told. Orca runs as the interpreter's
// process, not under its own name: it refuses to start beside another Orca of
// the same user, and a machine may run one for somebody else.
//
// It does not drive the program or the keyboard (Desktop does), nor read the
// accessibility bus itself. Every wait is bounded.
class Orca {
 public:
  // Starts Orca for the display and session bus given, and waits until it
  // has said that it is on. On failure, Error() says why.
  Orca(const std::string& display, const std::string& sessionBus);
  ~Orca();
  Orca(const Orca&) = delete;
  Orca& operator=(const Orca&) = delete;

  const std::string& Error() const { return error_; }

  // Everything said since the start, one utterance an entry, as Orca logged
  // it (a key's echo ends with a space).
  std::vector<std::string> Said() const;
  // What was said from utterance `from` on.
  std::vector<std::string> SaidSince(std::size_t from) const;
  std::size_t Count() const;

  // Copies Orca's debug log so far to `path`: every event it was told of and
  // what it made of it. False if it cannot.
  bool SaveLog(const std::string& path) const;

  // Waits until an utterance from `from` on matches `pattern` whole; false
  // if none does within `limit`.
  bool WaitToHear(std::size_t from, const std::regex& pattern,
                  std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
  // Waits until nothing more has been said for `quiet`; false if Orca is
  // still talking after `limit`.
  bool WaitUntilQuiet(std::chrono::milliseconds quiet = std::chrono::milliseconds(1500),
                      std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

 private:
  void Read();

  std::string error_;
  std::string scratch_;
  pid_t orca_ = -1;
  int terminal_ = -1;  // the master side of Orca's log terminal
  int keepOpen_ = -1;  // its other side, so the terminal outlives Orca's writes
  std::atomic<bool> stopping_{false};
  std::ofstream log_;  // the whole debug log, written by the reader
  std::thread reader_;
  mutable std::mutex mutex_;
  std::vector<std::string> said_;
  std::chrono::steady_clock::time_point lastSaid_;
};
