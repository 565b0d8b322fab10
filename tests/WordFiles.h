#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/Harness.h"
#include "tests/TempFolder.h"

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
