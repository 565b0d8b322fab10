// Fuzz target: arbitrary bytes as a spelling dictionary, an affix file and a
// dictionary file (the bytes before the first NUL are the affix file, the
// rest the dictionary; with no NUL, the same bytes are both).
//
// The pair is read as a load reads it, every form going through the word
// rule into a DictionaryBuilder, and checked: no word is kept twice, each
// kept word reads back as it was kept, and the reading ends. A pair whose
// rules make very many forms is stopped after kMostForms, as a user would
// stop it; that the window is served meanwhile is checked too. Any sanitizer
// report or failed check aborts, which the fuzzer records as a finding.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "lists/DictionaryBuilder.h"
#include "spelling/SpellingDictionary.h"

namespace {

constexpr std::uint32_t kMostForms = 200000;
// Past this many words the receiver wants only the dictionary's own words,
// as a load past its limit does.
constexpr std::int32_t kStemsOnlyAfter = 1000;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "spelling_fuzz: %s\n", what);
    std::abort();
  }
}

class Receiver final : public spelling::FormReceiver {
 public:
  std::uint32_t Form(std::string_view form) override {
    if (++forms_ > kMostForms) return kStop;
    // The reader serves the window every few thousand steps, a form each.
    Check(++sinceServed_ <= 2 * 1024, "the window was not served for too long");
    const DictionaryBuilder::Added added = words_.Add(form);
    Check(added != DictionaryBuilder::Added::full, "the list filled up");
    if (added != DictionaryBuilder::Added::word) return kNotKept;
    const auto number = static_cast<std::uint32_t>(words_.Count() - 1);
    Check(kept_.insert(std::string(words_.Word(static_cast<std::int32_t>(number)))).second,
          "a word was kept twice");
    return number;
  }
  std::string_view Kept(std::uint32_t number) const override {
    Check(number < static_cast<std::uint32_t>(words_.Count()), "a number never handed out");
    return words_.Word(static_cast<std::int32_t>(number));
  }
  bool Serve() override {
    sinceServed_ = 0;
    return true;
  }
  bool StemsOnly() const override { return words_.Count() >= kStemsOnlyAfter; }

 private:
  DictionaryBuilder words_;
  std::set<std::string> kept_;
  std::uint32_t forms_ = 0;
  std::uint32_t sinceServed_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = bytes.find('\0');
  const std::string_view aff = nul == std::string_view::npos ? bytes : bytes.substr(0, nul);
  const std::string_view dic = nul == std::string_view::npos ? bytes : bytes.substr(nul + 1);
  Receiver receiver;
  const spelling::SpellingRead read = spelling::ReadSpellingDictionaryText(aff, dic, receiver);
  for (const spelling::AffixProblem& p : read.problems) {
    Check(p.line >= 1 && !p.what.empty(), "a problem without its line");
  }
  return 0;
}
