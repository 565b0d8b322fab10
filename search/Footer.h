#pragma once

// The footer's lines: the short sentence at the foot of the window that says
// what just happened and what to do next. Each is made from plain figures and
// names, so a table can check them; frmMain decides when each is shown.
//
// They do not show anything, read the window or keep any state. Names come as
// the dialogs gave them (a full path); only the file's own name is shown.
// Times are shown to the hundredth of a second with a point, whatever the
// locale, as the figures of the statistics panel are.

#include <cstdint>
#include <string>
#include <string_view>

#include "lists/FileName.h"

namespace footer {

// What Find will do, while nothing has happened yet (or after Reset): every
// arrangement of the word; with Spell Check, the words of the loaded list, or
// that a list is needed and how to load one.
std::string Idle(bool spellCheck, std::string_view listPath, std::int32_t listWords);
// What Find will do with Spell Check and a blank (`?`, search/Blank.h) in the
// input: the idle line, and that `?` stands for any letter; with no list,
// that one is needed, as Idle says.
std::string IdleWithBlank(std::string_view listPath, std::int32_t listWords);
// Find with an empty input box.
std::string NoWord();
// A search that ran to its end, or one that was stopped.
std::string Found(std::int32_t words, double seconds);
std::string Stopped(std::int32_t words, double seconds);
// A word list read to its end, or one whose reading was stopped.
std::string Loaded(std::string_view listPath, std::int32_t words, bool stopped);
// What Loaded adds for a list that was not UTF-8: the 8-bit code page it was
// read in ("windows-1251").
std::string ReadAs(std::string_view codePage);
// What Loaded adds when the file had lines (or its rules made forms) but none
// was a word: why, so a user is not left with a bare 0.
std::string NoneKept(bool forms);
// What a spelling dictionary's load (NAME.dic) adds after Loaded: read with
// its affix file, whose first unreadable line (of `skipped`) is named with
// why it was passed over, and which made so many forms that only the first
// `cappedAt` were kept beside the dictionary's own words (0: all were); or
// read as a plain list, the affix file missing (`reason` empty) or
// unreadable.
std::string WithAffixFile(std::string_view affixPath, int skipped, int firstLine,
                          std::string_view why, std::int32_t cappedAt = 0);
std::string WithoutAffixFile(std::string_view affixPath, std::string_view reason);
// The found words written to a file.
std::string Saved(std::string_view filePath, std::int32_t words);
// A character typed past the input box's limit of `letters`, refused.
std::string TooLong(std::size_t letters);
// A Spell Check search that found nothing for an input with capitals: the
// list's words are lower case, and matching is exact.
std::string CaseCounts();

// The part of a path after its last slash (lists/FileName.h).
using ::FileName;

}  // namespace footer
