#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "spelling/Condition.h"
#include "spelling/ConversionTable.h"
#include "spelling/Flags.h"
#include "spelling/IgnoredCharacters.h"
#include "spelling/InputConversion.h"
#include "text/Charset.h"

// AffixRules: what a spelling dictionary's affix file (NAME.aff) says about
// the forms of its words, read into plain data: the encoding, how flags are
// written and what the special ones mean, and the prefix and suffix rules by
// flag. Only what can change which single words the dictionary accepts is
// kept; suggestion tables, compounding and morphology are not. Reading the
// file is AffixFile's; making forms is WordForms'.
namespace spelling {

// One line of a PFX or SFX class: take `strip` off the word's start (end),
// put `append` there, when the word fits `condition`.
struct AffixRule {
  bool prefix = false;
  bool cross = false;  // the class may combine with the other kind
  Flag flag = 0;       // the class
  std::string strip;   // UTF-8, as all text here
  std::string append;
  Condition condition;
  std::vector<Flag> more;  // sorted: the continuation classes and properties
  // What `more` holds of AffixRules' special flags.
  bool needAffix = false;  // the form needs one more affix to be a word
  // Its forms are refused, being no words on their own: the affix is only
  // for compounds, or warned with FORBIDWARN. (The classes a word's other
  // entries bar from its forms are WordForms::Barred.)
  bool refused = false;
  bool circumfix = false;  // needs a circumfix affix of the other kind
};

// A line of the affix file that could not be read, and why.
struct AffixProblem {
  int line;
  std::string what;
};

struct AffixRules {
  text::Charset charset = text::Charset::Latin1();  // the format's default
  FlagFormat format = FlagFormat::single;
  // The special flags; 0 when the file names none. A dictionary word with
  // the forbidden flag is refused even where the rules would make it; the
  // spelling library's default for it is 65510.
  Flag needAffix = 0;
  Flag onlyInCompound = 0;
  Flag forbidden = 65510;
  Flag circumfix = 0;
  Flag warn = 0;
  bool forbidWarn = false;       // words flagged WARN are refused
  bool fullStrip = false;        // a rule may strip the whole word
  bool complexPrefixes = false;  // two prefixes and one suffix, not the reverse
  IgnoredCharacters ignore;      // characters left out of words and affixes
  InputConversion input;         // ICONV
  // OCONV's pairs that spell a character out as the plain characters it
  // stands for (a ligature as its letters: nl's "ĳ" as "ij"), which is how
  // a user types a form; pairs that dress text for print (fr's "'" as "’")
  // are left out, as keyboards do not type them.
  ConversionTable output;
  std::vector<std::vector<Flag>> aliases;  // AF: flag sets by number, from 1
  std::vector<AffixRule> rules;
  // The rules of each flag's prefix class and suffix class, by index.
  struct Classes {
    std::vector<std::uint32_t> prefixes, suffixes;
  };
  std::unordered_map<Flag, Classes> byFlag;
  std::vector<AffixProblem> problems;

  // The flags a dictionary word or a rule writes in `field`: the flags
  // themselves, or with AF the set its number names. Sorted, each once.
  void ReadFlagField(std::string_view field, std::vector<Flag>& out) const;
  // Whether a dictionary word with `flags` (sorted) is refused outright and
  // makes no forms; and whether it may stand alone, unaffixed.
  bool Refused(const std::vector<Flag>& flags) const;
  bool NeedsAffix(const std::vector<Flag>& flags) const;
  // Whether a word or a form in a compound only: no word of its own.
  bool OnlyInCompound(const std::vector<Flag>& flags) const {
    return HasFlag(flags, onlyInCompound);
  }
};

}  // namespace spelling
