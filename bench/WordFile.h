#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <utility>

inline constexpr int kLines = 1000001;

// A generated word list of `lines` lower-case words of 2 to 12 letters in the
// dictionary format: CR LF line ends, grouped by first letter a to z (or, when
// `shuffled`, in no order at all). Made once per run and size, in the temporary
// folder, and removed when the program ends.
inline const std::string& WordFile(int lines, bool shuffled = false) {
  static std::map<std::pair<int, bool>, std::string> made;
  auto [it, fresh] = made.try_emplace({lines, shuffled});
  if (!fresh) return it->second;

  std::string name = (std::filesystem::temp_directory_path() / "tarnwick-bench-XXXXXX").string();
  const int fd = mkstemp(name.data());
  if (fd < 0) std::abort();
  std::mt19937 random(12345);
  std::string text;
  for (int line = 0; line < lines; ++line) {
    const long letter = shuffled ? random() % 26 : static_cast<long>(line) * 26 / lines;
    text += static_cast<char>('a' + letter);
    const int length = 2 + static_cast<int>(random() % 11);
    for (int i = 1; i < length; ++i) text += static_cast<char>('a' + random() % 26);
    text += "\r\n";
  }
  if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
  close(fd);
  if (made.size() == 1) {
    std::atexit([] {
      for (const auto& [key, file] : made) std::remove(file.c_str());
    });
  }
  it->second = name;
  return it->second;
}
