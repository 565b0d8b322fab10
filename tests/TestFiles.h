#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// Reading and writing the files a test makes or checks, byte for byte: the
// one place the test suites do it.

// The whole of the file `path`; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes `bytes` exactly to the file `path`, replacing it.
inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Words each followed by CR LF, as word lists and saved files have them.
inline std::string CrLfLines(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out.append(w).append("\r\n");
  return out;
}
