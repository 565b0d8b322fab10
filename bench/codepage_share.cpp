// How often an 8-bit word list loads with every word right: a UTF-8 list is
// written in a legacy code page, whole and in random stretches of a few sizes
// (a small list says less about its code page than a large one), and each
// file is loaded as the window loads it. A file counts as right when the
// words loaded are the list's words, each as in the UTF-8 list.
//
//   codepage_share CODE-PAGE LIST.txt [LIST.txt ...]
//
// Lines the code page cannot write are left out of the list first. Prints one
// line per list and stretch size: the files right, and the code pages the
// wrong ones were read as.
#include <unicode/ucnv.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lists/DictionaryBuilder.h"
#include "lists/LineReader.h"
#include "lists/WordRule.h"
#include "text/Unicode.h"

namespace {

// `line` in `codePage`, or false when the code page cannot write it.
bool Encode(UConverter* to, const std::string& line, std::string& out) {
  UErrorCode status = U_ZERO_ERROR;
  ucnv_resetFromUnicode(to);
  std::vector<UChar> units(line.size() + 1);
  int32_t n = 0;
  UConverter* utf8 = ucnv_open("UTF-8", &status);
  n = ucnv_toUChars(utf8, units.data(), static_cast<int32_t>(units.size()), line.data(),
                    static_cast<int32_t>(line.size()), &status);
  ucnv_close(utf8);
  if (U_FAILURE(status)) return false;
  out.assign(static_cast<std::size_t>(n) * 2 + 4, '\0');
  const int32_t bytes =
      ucnv_fromUChars(to, out.data(), static_cast<int32_t>(out.size()), units.data(), n, &status);
  if (U_FAILURE(status)) return false;
  out.resize(static_cast<std::size_t>(bytes));
  // Only what comes back as it went: a converter may write a character it
  // lacks as a look-alike (a fallback), which no reading can undo.
  std::vector<UChar> back(out.size() * 2 + 4);
  ucnv_resetToUnicode(to);
  const int32_t m = ucnv_toUChars(to, back.data(), static_cast<int32_t>(back.size()), out.data(),
                                  static_cast<int32_t>(out.size()), &status);
  return U_SUCCESS(status) && m == n && std::equal(units.begin(), units.begin() + n, back.begin());
}

// The words a load must give of `lines`, in file order; the load groups them
// by first letter, so both sides are compared sorted.
std::vector<std::string> Expected(const std::vector<std::string>& lines) {
  std::vector<std::string> words;
  for (const std::string& l : lines) {
    if (l.empty()) continue;
    std::size_t n = 0;
    const std::string nfc = text::ToNfc(l);
    const char32_t first = text::NextChar(nfc.data(), nfc.data() + nfc.size(), n);
    if (first != text::kNotUtf8 && IsWordStart(first)) words.push_back(nfc);
  }
  std::sort(words.begin(), words.end());
  return words;
}

// Loads `bytes` from a file as the window does: the words, sorted, and the
// code page it was read in.
std::vector<std::string> Load(const std::string& bytes, std::string& codePage) {
  const std::string path = "/tmp/codepage_share.txt";
  std::ofstream(path, std::ios::binary) << bytes;
  LineReader file;
  file.Open(path);
  DictionaryBuilder builder;
  builder.AddLines(file, [] { return true; });
  codePage = file.EightBit() ? file.CodePage() : "UTF-8";
  Dictionary d = builder.Finish();
  std::vector<std::string> words;
  for (std::int32_t i = 0; i < d.words.Count(); ++i) words.emplace_back(d.words(i));
  std::sort(words.begin(), words.end());
  return words;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s CODE-PAGE LIST.txt [LIST.txt ...]\n", argv[0]);
    return 2;
  }
  const std::string codePage = argv[1];
  UErrorCode status = U_ZERO_ERROR;
  UConverter* to = ucnv_open(codePage.c_str(), &status);
  if (U_FAILURE(status)) return 2;
  ucnv_setFromUCallBack(to, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  std::mt19937 random(1);
  for (int a = 2; a < argc; ++a) {
    std::ifstream in(argv[a]);
    std::vector<std::string> lines;
    std::vector<std::string> encoded;
    for (std::string line, bytes; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::size_t slash = line.find('/');  // a spelling dictionary's flags
      if (slash != std::string::npos) line.resize(slash);
      if (Encode(to, line, bytes)) {
        lines.push_back(line);
        encoded.push_back(bytes);
      }
    }
    if (!lines.empty() && !lines[0].empty() &&
        lines[0].find_first_not_of("0123456789") == std::string::npos) {
      lines.erase(lines.begin());  // a spelling dictionary's count
      encoded.erase(encoded.begin());
    }
    for (const std::size_t size :
         {std::size_t{10}, std::size_t{50}, std::size_t{500}, lines.size()}) {
      if (size > lines.size() || size == 0) continue;
      const int files = size == lines.size() ? 1 : 40;
      int right = 0;
      std::map<std::string, int> wrong;
      for (int f = 0; f < files; ++f) {
        const std::size_t from = size == lines.size() ? 0
                                                      : std::uniform_int_distribution<std::size_t>(
                                                            0, lines.size() - size)(random);
        std::vector<std::string> part(lines.begin() + from, lines.begin() + from + size);
        std::string bytes;
        for (std::size_t i = from; i < from + size; ++i) bytes += encoded[i] + "\n";
        std::string readAs;
        if (Load(bytes, readAs) == Expected(part)) {
          ++right;
        } else {
          ++wrong[readAs];
        }
      }
      std::printf("%-12s %-40s %8zu lines: %2d of %2d right", codePage.c_str(), argv[a], size,
                  right, files);
      for (const auto& [name, count] : wrong) std::printf("  %s %d", name.c_str(), count);
      std::printf("\n");
    }
  }
  ucnv_close(to);
  return 0;
}
