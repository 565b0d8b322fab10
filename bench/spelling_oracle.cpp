// spelling_oracle MODE AFF DIC: the spelling library itself (libhunspell,
// linked by the benchmarks and tests only) as the judge of what a pair's
// load should hold, for bench/spelling_survey.sh. It reads lines on standard
// input and prints some of them to standard output:
//
//   accepted [REFUSED]    UTF-8 words in; prints those the library accepts
//                         with the pair, each written in the pair's own
//                         encoding first, and the others to file REFUSED
//   forms                 unmunch's output of the pair in; prints each line
//                         in UTF-8 and normal form C when it is a word by the
//                         program's word rule (lists/WordRule.h)
//
// The decoding and normalising are ICU's own, not the program's reader's.
// The library is given the pair's affix file with BREAK 0 in place of its
// BREAK lines, so that it accepts a word as a whole: otherwise it accepts
// a-b when it accepts a and b on their own (at hyphens by default), which
// no form of the pair need be.

#include <unicode/ucnv.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <hunspell/hunspell.hxx>
#include <iostream>
#include <memory>
#include <string>

#include "lists/WordRule.h"
#include "text/Unicode.h"

namespace {

struct Closer {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, Closer>;

// The converter of the encoding the affix file names (SET); null for UTF-8.
// Hunspell's names are ICU's but for the "microsoft-" of its Windows pages.
Converter Open(std::string name) {
  if (name == "UTF-8" || name == "utf-8") return nullptr;
  if (name.rfind("microsoft-", 0) == 0) name.erase(0, 10);
  UErrorCode status = U_ZERO_ERROR;
  Converter c(ucnv_open(name.c_str(), &status));
  if (U_FAILURE(status)) {
    std::fprintf(stderr, "spelling_oracle: no converter for %s\n", name.c_str());
    std::exit(1);
  }
  ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  return c;
}

std::u16string ToUnits(UConverter* c, const std::string& bytes) {
  std::u16string units(bytes.size() * 2 + 2, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = 0;
  if (c == nullptr) {
    u_strFromUTF8(units.data(), static_cast<int32_t>(units.size()), &n, bytes.data(),
                  static_cast<int32_t>(bytes.size()), &status);
  } else {
    n = ucnv_toUChars(c, units.data(), static_cast<int32_t>(units.size()), bytes.data(),
                      static_cast<int32_t>(bytes.size()), &status);
  }
  units.resize(U_FAILURE(status) ? 0 : static_cast<std::size_t>(n));
  return units;
}

std::string ToUtf8(const std::u16string& units) {
  std::string out(units.size() * 3 + 1, '\0');
  int32_t n = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &n, units.data(),
              static_cast<int32_t>(units.size()), &status);
  out.resize(U_FAILURE(status) ? 0 : static_cast<std::size_t>(n));
  return out;
}

// `word` (UTF-8) in the dictionary's encoding; false when it cannot be
// written there, and so is no word of it.
bool ToDictionary(UConverter* c, const std::string& word, std::string& bytes) {
  if (c == nullptr) {
    bytes = word;
    return true;
  }
  const std::u16string units = ToUnits(nullptr, word);
  bytes.assign(units.size() * 4 + 4, '\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = ucnv_fromUChars(c, bytes.data(), static_cast<int32_t>(bytes.size()),
                                    units.data(), static_cast<int32_t>(units.size()), &status);
  if (U_FAILURE(status)) return false;
  bytes.resize(static_cast<std::size_t>(n));
  return true;
}

// A copy of the affix file `aff` that breaks no word, in the temporary
// folder; removed when the program ends.
class UnbrokenAffixes {
 public:
  explicit UnbrokenAffixes(const char* aff) {
    char name[] = "/tmp/spelling_oracle-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return;
    close(fd);
    path_ = name;
    std::ifstream in(aff, std::ios::binary);
    std::ofstream out(path_, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("BREAK", 0) != 0) out << line << '\n';
    }
    out << "BREAK 0\n";
  }
  ~UnbrokenAffixes() {
    if (!path_.empty()) std::remove(path_.c_str());
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || (std::strcmp(argv[1], "accepted") != 0 && std::strcmp(argv[1], "forms") != 0)) {
    std::fprintf(stderr, "usage: %s accepted AFF DIC [REFUSED] | forms AFF DIC\n", argv[0]);
    return 2;
  }
  const bool forms = std::strcmp(argv[1], "forms") == 0;
  std::ofstream refused;
  if (!forms && argc > 4) refused.open(argv[4]);
  const UnbrokenAffixes aff(argv[2]);
  if (aff.Path().empty()) {
    std::perror("spelling_oracle: a copy of the affix file");
    return 1;
  }
  Hunspell speller(aff.Path().c_str(), argv[3]);
  const Converter converter = Open(speller.get_dict_encoding());
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);

  std::ios::sync_with_stdio(false);
  std::string line, bytes;
  std::u16string normal;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (forms) {
      const std::u16string units = ToUnits(converter.get(), line);
      if (units.empty()) continue;
      normal.assign(units.size() * 3 + 4, u'\0');
      status = U_ZERO_ERROR;
      const int32_t n =
          unorm2_normalize(nfc, units.data(), static_cast<int32_t>(units.size()), normal.data(),
                           static_cast<int32_t>(normal.size()), &status);
      if (U_FAILURE(status)) continue;
      normal.resize(static_cast<std::size_t>(n));
      const std::string word = ToUtf8(normal);
      std::size_t length;
      const char32_t first = text::NextChar(word.data(), word.data() + word.size(), length);
      if (first != text::kNotUtf8 && IsWordStart(first)) std::cout << word << '\n';
    } else {
      if (ToDictionary(converter.get(), line, bytes) && speller.spell(bytes)) {
        std::cout << line << '\n';
      } else if (refused.is_open()) {
        refused << line << '\n';
      }
    }
  }
  return std::cout.flush() ? 0 : 1;
}
