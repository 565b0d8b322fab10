#pragma once

#include <string>
#include <string_view>

// Which single-byte code page a word list that is not UTF-8 was written in,
// judged from its bytes: old lists come in Windows-1250 to 1258, ISO 8859,
// KOI8-R/U or TIS-620 depending on where they were made, and nothing in the
// file says which.
//
// A word list is short lines of letters, not running text, so the judge is
// what the lines become: in the right code page a line of a list reads as a
// word (its letters of one script, lower case or caseless, no symbol among
// them), in a wrong one many do not (мир in Windows-1251 read as KOI8-R is
// ÍÉÒ, in Windows-1252 ìèð; שלום read as Windows-1256 mixes Arabic and Latin).
// The code page under which most lines read as words wins. Code pages that
// read the sample alike (Windows-1250 and 1252 for a Czech list without ť)
// are told apart by ICU's charset detector, which knows the letter sequences
// of each language; failing that, Windows-1252 comes first. It reads no files.
namespace text {

// The name (as Charset::Named takes it, and as a user may be shown it) of the
// code page `sample` is most likely in. `sample` is whole lines of the file,
// any line ends; lines of ASCII alone say nothing and cost little.
std::string GuessCodePage(std::string_view sample);

// What GuessCodePage answers when nothing fits better.
inline constexpr std::string_view kDefaultCodePage = "windows-1252";

}  // namespace text
