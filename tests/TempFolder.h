#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "tests/TestFiles.h"

// A fresh folder for a test's files, removed with everything in it at the end.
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
    WriteFile(file, bytes);
    return file;
  }
  std::string Path(std::string_view name) const { return (path_ / name).string(); }
  std::string operator/(std::string_view name) const { return Path(name); }
  std::string Dir() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};
