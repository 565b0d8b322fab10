// The spelling library itself (libhunspell, linked by this suite only) as the
// judge of the spelling-dictionary reader: every word a real dictionary loads
// as (through the Load Dictionary command, word rule and all) is one it
// accepts, and is loaded once; of a sample of single words it accepts, the
// share found among the loaded ones is reported. The small dictionaries of
// the rule suite are put to it too. A dictionary that is not installed is
// skipped, saying so.
#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#include <hunspell/hunspell.hxx>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "lists/WordRule.h"
#include "tests/SpellingFixtures.h"
#include "tests/WordFiles.h"
#include "text/Charset.h"
#include "text/Unicode.h"

namespace {

// The spelling library with a dictionary, taking words in UTF-8.
class Oracle {
 public:
  Oracle(const std::string& aff, const std::string& dic) : speller_(aff.c_str(), dic.c_str()) {
    const std::string encoding = speller_.get_dict_encoding();
    if (encoding != "UTF-8") {
      UErrorCode status = U_ZERO_ERROR;
      converter_.reset(ucnv_open(encoding.c_str(), &status));
      if (U_FAILURE(status)) converter_.reset();
      if (converter_) {
        ucnv_setFromUCallBack(converter_.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr,
                              nullptr, &status);
      }
    }
  }

  std::string Encoding() { return speller_.get_dict_encoding(); }

  bool Accepts(const std::string& word) {
    if (!converter_) return speller_.spell(word);
    // In the dictionary's own 8-bit encoding; a word it cannot write is no word of it.
    std::u16string units(word.size() + 1, u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(units.data(), static_cast<int32_t>(units.size()), &length, word.data(),
                  static_cast<int32_t>(word.size()), &status);
    std::string bytes(static_cast<std::size_t>(length) * 4 + 4, '\0');
    const int32_t n =
        ucnv_fromUChars(converter_.get(), bytes.data(), static_cast<int32_t>(bytes.size()),
                        units.data(), length, &status);
    if (U_FAILURE(status)) return false;
    bytes.resize(static_cast<std::size_t>(n));
    return speller_.spell(bytes);
  }

 private:
  struct Closer {
    void operator()(UConverter* c) const { ucnv_close(c); }
  };
  Hunspell speller_;
  std::unique_ptr<UConverter, Closer> converter_;
};

bool Exists(const std::string& path) {
  return std::ifstream(path).good();
}

// The lines of `path` whose first character is a lower-case letter (the
// program's word rule), in normal form C, each once.
std::vector<std::string> LowerCaseLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> words;
  std::unordered_set<std::string> seen;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::size_t n;
    const char32_t first = text::NextChar(line.data(), line.data() + line.size(), n);
    if (first == text::kNotUtf8 || !IsWordStart(first)) continue;
    std::string word = text::ToNfc(line);
    if (seen.insert(word).second) words.push_back(std::move(word));
  }
  return words;
}

// --- the small dictionaries ----------------------------------------------------------

class OracleFixtures : public testing::TestWithParam<SpellingFixture> {};

TEST_P(OracleFixtures, AcceptsEveryFormAndRefusesWhatIsLeftOut) {
  const SpellingFixture& f = GetParam();
  TempFolder folder;
  Oracle oracle(folder.Write("t.aff", f.aff), folder.Write("t.dic", f.dic));
  for (const std::string& w : f.forms) EXPECT_TRUE(oracle.Accepts(w)) << w;
  for (const std::string& w : f.refused) EXPECT_FALSE(oracle.Accepts(w)) << w;
}

INSTANTIATE_TEST_SUITE_P(Spelling, OracleFixtures, testing::ValuesIn(SpellingFixtures()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- real dictionaries -------------------------------------------------------------

struct Language {
  const char* name;  // the pair's name in /usr/share/hunspell
  // The sample of single words: a plain word list of the language, or, where
  // Debian has none, the forms the library's own unmunch lists.
  const char* sample;
  double leastFound;  // the share of the accepted sample that must be found
};

void PrintTo(const Language& l, std::ostream* os) {
  *os << l.name;
}

// The forms unmunch (hunspell-tools) lists for the pair, in UTF-8 (it
// writes them in the dictionary's own encoding, `encoding`).
std::vector<std::string> Unmunched(const std::string& base, const std::string& encoding,
                                   const std::string& to) {
  const std::string command =
      "unmunch '" + base + ".dic' '" + base + ".aff' 2>/dev/null > '" + to + ".raw'";
  if (std::system(command.c_str()) != 0) return {};
  const auto charset = text::Charset::Named(encoding);
  if (!charset) return {};
  std::ifstream in(to + ".raw", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream(to, std::ios::binary) << charset->ToUtf8(bytes);
  return LowerCaseLines(to);
}

class OracleLanguages : public testing::TestWithParam<Language> {};

TEST_P(OracleLanguages, EveryWordLoadedIsAcceptedAndTheSampleIsFound) {
  const Language& l = GetParam();
  const std::string base = std::string("/usr/share/hunspell/") + l.name;
  if (!Exists(base + ".dic") || !Exists(base + ".aff")) {
    GTEST_SKIP() << base << ".dic is not installed (scripts/deps.sh --all)";
  }
  Harness h;
  LoadThroughDialog(h, base + ".dic");
  ASSERT_TRUE(h.host.errors.empty()) << h.host.errors.front();
  const std::vector<std::string> loaded = DictWords(h.form);
  ASSERT_GT(loaded.size(), 1000u);

  Oracle oracle(base + ".aff", base + ".dic");
  std::size_t accepted = 0;
  std::vector<std::string> refused;
  for (const std::string& w : loaded) {
    if (oracle.Accepts(w)) {
      ++accepted;
    } else if (refused.size() < 20) {
      refused.push_back(w);
    }
  }
  EXPECT_EQ(accepted, loaded.size())
      << "refused, among others: " << testing::PrintToString(refused);

  TempFolder folder;
  const std::string sample(l.sample);
  const std::vector<std::string> words = sample == "unmunch"
                                             ? Unmunched(base, oracle.Encoding(), folder / "forms")
                                             : LowerCaseLines(sample);
  if (words.empty()) GTEST_SKIP() << "no sample: " << sample << " is missing";
  const std::unordered_set<std::string> set(loaded.begin(), loaded.end());
  EXPECT_EQ(set.size(), loaded.size()) << "a word is loaded twice";
  std::size_t inSample = 0, found = 0;
  for (const std::string& w : words) {
    // A word loaded is accepted (above); only the others need asking.
    if (set.count(w) != 0) {
      ++inSample;
      ++found;
    } else if (oracle.Accepts(w)) {
      ++inSample;
    }
  }
  const double share = inSample == 0 ? 0 : 100.0 * static_cast<double>(found) / inSample;
  std::printf(
      "%s: %zu words loaded, %zu accepted (%.3f %%); sample %s: %zu of %zu found (%.3f %%)\n",
      l.name, loaded.size(), accepted, 100.0 * accepted / loaded.size(), l.sample, found, inSample,
      share);
  RecordProperty("loaded", static_cast<int>(loaded.size()));
  RecordProperty("found_share", std::to_string(share));
  EXPECT_GE(share, l.leastFound);
}

INSTANTIATE_TEST_SUITE_P(
    Spelling, OracleLanguages,
    testing::Values(Language{"en_US", "/usr/share/dict/american-english", 99.5},
                    Language{"ru_RU", "unmunch", 99.5}, Language{"el_GR", "unmunch", 99.5},
                    Language{"de_DE", "/usr/share/dict/ngerman", 99.5},
                    Language{"fr", "/usr/share/dict/french", 99.5},
                    Language{"cs_CZ", "unmunch", 99.5},
                    // A script without case: every form of its letters is a word.
                    Language{"th_TH", "unmunch", 99.5}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
