#pragma once

#include <string>
#include <vector>

#include "tests/plain/PlainReading.h"

// The plain dictionary search: what a search must report, tested word by
// word over characters, without the program's keys, ranges or text code.
// It is the reference the fuzz target and the search tests hold the search to.
namespace plain {

// A `?` of the input is a blank tile: it stands for any one character.
inline constexpr char32_t kBlank = U'?';

// Whether dictionary word `d` is reported for `input`. Same length: the word
// has as many characters as the input and holds each of its characters
// other than blanks somewhere. Shorter words: the word can be spelled from
// the input's characters, each used at most as often as the input has it,
// and a blank for each character of the word they leave over.
bool Fits(const Chars& d, const Chars& input, bool shorter);

// What a search reports: the words that fit, from the groups of the input's
// characters in code point order (of every character, when the input holds
// a blank), each group in dictionary order.
std::vector<std::string> Expected(const Words& dictionary, const Chars& input, bool shorter);

}  // namespace plain
