#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "spelling/AffixRules.h"

// SpellingDictionary: reads a spelling dictionary, NAME.dic with NAME.aff
// beside it (the format of the spelling library most Linux desktops share),
// as the list of the word forms it accepts on their own: each dictionary
// word and the forms its affix rules make of it (WordForms), each form once
// in Unicode's normal form C (two spellings of one form count once), and as
// a user types it (a ligature the OCONV table spells out, spelled out).
//
// Left out, as the spelling library refuses them: forbidden words
// (FORBIDDENWORD), words and forms only for compounds (ONLYINCOMPOUND),
// words that only take affixes (NEEDAFFIX) on their own, forms the ICONV
// table would change, and warned words under FORBIDWARN. Compounds are not
// made. The forms go to a FormReceiver as UTF-8 in normal form C, grouped
// by their first character as far as the rules allow; what a word is (the
// program's word rule) is the receiver's to judge, and it keeps the forms it
// takes; one that holds enough wants only the dictionary's words themselves
// from then on. It knows nothing of the window.
namespace spelling {

// The affix file that makes a pair with `path`: NAME.aff for NAME.dic, and
// empty when `path` does not end in ".dic".
std::string AffixFileFor(std::string_view path);

class FormReceiver {
 public:
  static constexpr std::uint32_t kNotKept = 0xFFFFFFFF;
  static constexpr std::uint32_t kStop = 0xFFFFFFFE;

  // Takes a form: the number it is kept under (the receiver's own; below
  // kStop), kNotKept when the receiver does not keep it, or kStop to end the
  // reading there. A form not kept may come again.
  virtual std::uint32_t Form(std::string_view form) = 0;
  // The form kept under `number`, as kept; the reader compares a form with it
  // to hand each form out once.
  virtual std::string_view Kept(std::uint32_t number) const = 0;
  // Called every few thousand steps of work (lines read, forms made), so
  // that a window can serve its events; returning false ends the reading.
  virtual bool Serve() = 0;
  // True when the receiver holds as many forms as it means to, and wants
  // from now on only the dictionary's words themselves (each when it is a
  // word on its own), not the forms their affixes make. Asked before each
  // such form is handed out.
  virtual bool StemsOnly() const { return false; }
  // The most forms it takes before it wants only the dictionary's words
  // themselves (StemsOnly), if it knows; the reader sizes its own tables by it.
  virtual std::size_t Most() const { return SIZE_MAX / 16; }
  // Whether a form that begins with `first` may be kept. A word's forms made
  // by suffixes alone begin as it does: when it may not, they are not made.
  virtual bool MayKeep(char32_t first) const { return first != 0; }

 protected:
  ~FormReceiver() = default;
};

struct SpellingRead {
  enum class Outcome : std::uint8_t {
    read,                 // every form handed out
    stopped,              // the receiver ended it: the forms so far were handed out
    capped,               // read, but from some entry on only the entries' words (StemsOnly)
    affixMissing,         // no NAME.aff: nothing handed out
    affixUnreadable,      // NAME.aff could not be read: nothing handed out
    affixChanged,         // NAME.aff changed while it was read: nothing handed out
    dictionaryUnreadable  // NAME.dic could not be read (whole), or changed while it was
  };
  Outcome outcome = Outcome::read;
  // From some entry on, only the entries' words were handed out (StemsOnly):
  // read to the end (capped) or stopped after.
  bool capped = false;
  std::string reason;  // why a file could not be read
  // The affix file's lines that could not be read; the rest was used.
  std::vector<AffixProblem> problems;
};

// Reads the pair `dicPath`, `affPath` and hands its forms to `to`.
SpellingRead ReadSpellingDictionary(const std::string& dicPath, const std::string& affPath,
                                    FormReceiver& to);
// The same for the two files' contents.
SpellingRead ReadSpellingDictionaryText(std::string_view affBytes, std::string_view dicBytes,
                                        FormReceiver& to);

}  // namespace spelling
