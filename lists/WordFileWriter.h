#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The lines of a word file as they are written: each word followed by CR LF,
// byte for byte, gathered in a buffer that goes to the file a megabyte at a
// time. Once a write has failed, the words that follow are dropped.
class WordLines {
 public:
  void Add(std::string_view word) {
    if (buffer_.size() + word.size() + 2 > kChunk) Flush();
    if (error_ != 0) return;
    buffer_.append(word);
    buffer_.append("\r\n");
  }

 private:
  friend struct WordFile;
  static constexpr std::size_t kChunk = std::size_t{1} << 20;
  explicit WordLines(int fd) : fd_(fd) { buffer_.reserve(kChunk + 64); }
  // Writes what the buffer holds; on failure, keeps the system's error number.
  void Flush();

  int fd_;
  int error_ = 0;
  std::string buffer_;
};

// WriteWordFile: writes the words `words` gives to the file `fileName`, one
// line each (WordLines), in the order given, replacing any file of that name.
//
// Nothing is ever lost: the words go to a new file in the same folder, which is
// flushed to disk and only then renamed over the old one, so the old file is
// either replaced whole or left exactly as it was, and a failure leaves no
// temporary file behind. A replaced file keeps its permission bits (and its
// owner, where the system allows). A symbolic link is followed: the file it
// names is replaced and the link stays a link. A folder, a device or any other
// special file is refused, and so is an existing file that may not be written.
//
// Returns an empty string on success, otherwise a message for the user that
// names the file and the reason. It shows nothing and knows nothing of the window.
using WordSource = std::function<void(WordLines& lines)>;
[[nodiscard]] std::string WriteWordFile(const std::string& fileName, const WordSource& words);
