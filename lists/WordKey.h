#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lists/kernels/LetterBits.h"
#include "text/Unicode.h"

// WordKey: a word's length and the set of its letters, packed into 32 bits.
//
// The dictionary search tests every word of a letter's range against the input;
// most fail on their length or on a letter that one of the two lacks. With the
// key worked out once per word when the dictionary loads, that test is one or
// two comparisons on 4 bytes instead of a walk over the word's characters. A
// key only rules words out: a word that passes must still be checked character
// by character.
//
// Layout: bits 0–27 are the letter bits of its characters
// (kernels/LetterBits.h, which the line kernels gather as they read), so
// that the words of other alphabets are told apart as a–z words are. The
// top 4 bits hold the length in characters, 15 meaning 15 or more (the input
// holds at most 10 characters). It does not count repeated letters.
namespace wordkey {

inline constexpr Key32 kLetterBits = (Key32{1} << 28) - 1;
inline constexpr unsigned kLengthShift = 28;
inline constexpr Key32 kLengthBits = ~kLetterBits;
inline constexpr std::size_t kLengthCap = 15;

// The length as a key holds it.
constexpr std::size_t CappedLength(std::size_t n) {
  return n < kLengthCap ? n : kLengthCap;
}

constexpr Key32 FromLetters(Key32 letters, std::size_t length) {
  return letters | static_cast<Key32>(CappedLength(length)) << kLengthShift;
}

// The key of `w`, read as characters.
inline Key32 Key(std::string_view w) {
  Key32 letters = 0;
  std::size_t length = 0;
  const char* end = w.data() + w.size();
  for (const char* p = w.data(); p < end; ++length) {
    const std::size_t n = text::CharLength(p, end);
    const auto b = static_cast<unsigned char>(*p);
    letters |= n == 1 && b < 0x80 ? kBits[b] : WideBits(text::Decode(p, n));
    p += n;
  }
  return FromLetters(letters, length);
}

// The letter set of `w`, without its length.
inline Key32 Letters(std::string_view w) {
  return Key(w) & kLetterBits;
}

constexpr std::size_t Length(Key32 key) {
  return key >> kLengthShift;
}

}  // namespace wordkey
