#pragma once

#include <functional>
#include <string_view>

#include "spelling/AffixRules.h"

// AffixFile: reads the text of a spelling dictionary's affix file (NAME.aff)
// into AffixRules.
//
// The encoding (SET) and the flag format (FLAG) are taken first, wherever
// their lines stand, then the flag sets of AF, then every other line in
// order. A line of a kind it reads that it cannot make sense of is noted in
// AffixRules::problems with its number, and the rest is read; lines of the
// kinds it does not need (suggestions, compounding, morphology) are passed
// over. It does not read files or make word forms.
namespace spelling {

// `serve` is called every few hundred lines, so that a window can serve its
// events; when it returns false the reading stops there and `stopped` is set.
AffixRules ReadAffixFile(std::string_view bytes, const std::function<bool()>& serve, bool& stopped);

}  // namespace spelling
