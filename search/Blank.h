#pragma once

#include <string_view>

// The blank tile of word games: in a Spell Check search, each `?` of the input
// stands for any one character a listed word may hold. What a blank lets a
// word match is Checker's (search/Checker.cpp); an arrangement search knows no
// blanks, and arranges a `?` as the character it is.
namespace blank {

inline constexpr char kTile = '?';

// Whether `input` holds a blank. The byte of `?` occurs in UTF-8 only as
// that character, so looking for the byte is enough.
inline bool In(std::string_view input) {
  return input.find(kTile) != std::string_view::npos;
}

}  // namespace blank
