#include <string>

#include "lists/DictionaryBuilder.h"
#include "lists/LineReader.h"
#include "lists/WordRule.h"
#include "search/Footer.h"
#include "search/frmMain.h"
#include "spelling/SpellingDictionary.h"

// A spelling dictionary's side of the Load Dictionary command: NAME.dic with
// NAME.aff beside it loads as the forms the pair accepts, each through the
// same word rule as a plain list's line, with the same live count every 100
// words and the same Stop; past a number of words, only the dictionary's
// words themselves, and the footer says so. Reading the pair is
// SpellingDictionary's.

namespace {

// Takes the forms into the dictionary being built: counts the words among
// them, shows the count and serves the window every 100, and serves it in
// between whenever the reader has worked a while. Once it holds `most`
// words, it wants only the dictionary's words themselves.
class Receiver final : public spelling::FormReceiver {
 public:
  Receiver(Host& host, DictionaryBuilder& words, const bool& running, std::uint64_t room,
           std::int32_t most)
      : host_(host), words_(words), running_(running), room_(room), most_(most) {}

  std::uint32_t Form(std::string_view form) override {
    if (room_ != 0) {
      words_.Reserve(room_);
      room_ = 0;
    }
    const DictionaryBuilder::Added added = words_.Add(form);
    if (added == DictionaryBuilder::Added::full) {
      full = true;
      return kStop;
    }
    if (added != DictionaryBuilder::Added::word) return kNotKept;
    const auto number = static_cast<std::uint32_t>(words_.Count() - 1);
    if (words_.Count() % 100 != 0) return number;
    host_.SetNumber(Control::lblNumDictWords, words_.Count());
    host_.DoEvents();
    return running_ ? number : kStop;
  }
  std::string_view Kept(std::uint32_t number) const override {
    return words_.Word(static_cast<std::int32_t>(number));
  }
  bool Serve() override {
    host_.DoEvents();
    return running_;
  }
  bool StemsOnly() const override { return words_.Count() >= most_; }
  std::size_t Most() const override { return static_cast<std::size_t>(most_); }
  bool MayKeep(char32_t first) const override { return IsWordStart(first); }

  bool full = false;

 private:
  Host& host_;
  DictionaryBuilder& words_;
  const bool& running_;
  std::uint64_t room_;  // what to reserve before the first form
  const std::int32_t most_;
};

// Room for the forms of a dictionary file of `bytes` bytes: several times
// its size, as its rules make several forms of a word. More still fits.
constexpr std::uint64_t kFormBytesPerFileByte = 8;

}  // namespace

bool frmMain::ReadSpellingDictionary(const std::string& fileName, LineReader& file,
                                     DictionaryBuilder& words, std::string& error,
                                     std::string& note) {
  const std::string affixFile = spelling::AffixFileFor(fileName);
  if (affixFile.empty()) return false;
  Receiver receiver(host_, words, blnRunning, file.SizeHint() * kFormBytesPerFileByte + 1,
                    mostSpellingForms_);
  using Outcome = spelling::SpellingRead::Outcome;
  const spelling::SpellingRead read =
      blnRunning ? spelling::ReadSpellingDictionary(fileName, affixFile, receiver)
                 : spelling::SpellingRead{Outcome::stopped, false, {}, {}};
  switch (read.outcome) {
    case Outcome::affixMissing:
    case Outcome::affixUnreadable:
      note = footer::WithoutAffixFile(affixFile,
                                      read.outcome == Outcome::affixMissing ? "" : read.reason);
      return false;
    case Outcome::dictionaryUnreadable:
      error = file.Describe(read.reason);
      return true;
    case Outcome::affixChanged:
      // Not a missing affix file: the dictionary is not read as a plain list
      // instead, and the list loaded before stays.
      error =
          file.Describe(std::string(footer::FileName(affixFile)) + " changed while it was read");
      return true;
    case Outcome::read:
    case Outcome::stopped:
    case Outcome::capped:
      break;
  }
  if (receiver.full) {
    // Not the file's size: a few megabytes of words can make billions of
    // forms.
    error = file.Describe("with the rules of " + std::string(footer::FileName(affixFile)) +
                          " it makes more word forms than the program can hold");
    return true;
  }
  const int skipped = static_cast<int>(read.problems.size());
  const std::int32_t capped = read.capped ? mostSpellingForms_ : 0;
  note = skipped == 0 ? footer::WithAffixFile(affixFile, 0, 0, "", capped)
                      : footer::WithAffixFile(affixFile, skipped, read.problems.front().line,
                                              read.problems.front().what, capped);
  return true;
}
