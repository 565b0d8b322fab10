#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

inline constexpr int kLines = 1000001;

// The letters of a generated list.
enum class Alphabet : int {
  ascii,     // a to z
  accented,  // a to z, and ten accented letters, one letter in eight
  cyrillic,  // а to я: every letter two bytes
  greek,  // α to ω, and the seven with tonos (ά έ ή ί ό ύ ώ) one letter in eight: two bytes each
};

// Each letter of `alphabet` as UTF-8, in code point order; for accented and
// greek, the letters that come only one time in eight last.
inline std::vector<std::string> AlphabetLetters(Alphabet alphabet) {
  auto twoBytes = [](char32_t c) {
    return std::string{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
  };
  std::vector<std::string> letters;
  if (alphabet == Alphabet::cyrillic) {
    for (char32_t c = 0x430; c <= 0x44F; ++c) letters.push_back(twoBytes(c));
    return letters;
  }
  if (alphabet == Alphabet::greek) {
    for (char32_t c = 0x3B1; c <= 0x3C9; ++c) letters.push_back(twoBytes(c));
    for (char32_t c : {0x3AC, 0x3AD, 0x3AE, 0x3AF, 0x3CC, 0x3CD, 0x3CE}) {
      letters.push_back(twoBytes(c));
    }
    return letters;
  }
  for (char c = 'a'; c <= 'z'; ++c) letters.emplace_back(1, c);
  if (alphabet == Alphabet::accented) {
    for (const char* c : {"\u00e0", "\u00e1", "\u00e7", "\u00e8", "\u00e9", "\u00ed", "\u00f1",
                          "\u00f3", "\u00fa", "\u00fc"}) {
      letters.emplace_back(c);
    }
  }
  return letters;
}

// A generated word list of `lines` lower-case words of 2 to 12 letters in the
// dictionary format: CR LF line ends, grouped by first letter in code point
// order (or, when `shuffled`, in no order at all), UTF-8. Made once per run,
// size and alphabet, in the temporary folder, and removed when the program ends.
inline const std::string& WordFile(int lines, bool shuffled = false,
                                   Alphabet alphabet = Alphabet::ascii) {
  static std::map<std::tuple<int, bool, Alphabet>, std::string> made;
  auto [it, fresh] = made.try_emplace({lines, shuffled, alphabet});
  if (!fresh) return it->second;

  const std::vector<std::string> letters = AlphabetLetters(alphabet);
  // How many letters a word begins with and is mostly made of; the rest come
  // one time in eight.
  const std::size_t common = alphabet == Alphabet::accented ? 26
                             : alphabet == Alphabet::greek  ? 25
                                                            : letters.size();
  std::string name = (std::filesystem::temp_directory_path() / "tarnwick-bench-XXXXXX").string();
  const int fd = mkstemp(name.data());
  if (fd < 0) std::abort();
  std::mt19937 random(12345);
  auto next = [&] {
    if (common < letters.size() && random() % 8 == 0) {
      return letters[common + random() % (letters.size() - common)];
    }
    return letters[random() % common];
  };
  // Words begin with any letter, in code point order; in Greek not with one
  // with tonos, which come before α.
  const auto groups = static_cast<long>(alphabet == Alphabet::greek ? common : letters.size());
  std::string text;
  for (int line = 0; line < lines; ++line) {
    const long first =
        shuffled ? static_cast<long>(random() % groups) : static_cast<long>(line) * groups / lines;
    text += letters[static_cast<std::size_t>(first)];
    const int length = 2 + static_cast<int>(random() % 11);
    for (int i = 1; i < length; ++i) text += next();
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
