#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/Harness.h"

// A fresh folder for a test's word files, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnwick-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Writes `bytes` exactly to the file `name` in the folder; returns its path.
  std::string Write(std::string_view name, std::string_view bytes) const {
    const std::string file = Path(name);
    std::ofstream(file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
  }
  std::string Path(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Words joined by CR LF, each line ended, as the dictionary format has them.
inline std::string CrLfLines(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out.append(w).append("\r\n");
  return out;
}

// Loads `file` through the Load Dictionary command, as a click with the dialog answering it.
inline void LoadThroughDialog(Harness& h, const std::string& file) {
  h.host.openAnswers.push_back(file);
  h.Click(Control::btnLoadDict);
}

// The loaded dictionary, word by word.
inline std::vector<std::string> DictWords(const frmMain& form) {
  std::vector<std::string> words;
  for (std::int32_t i = 0; i < form.strDict.Count(); ++i) words.emplace_back(form.strDict(i));
  return words;
}
