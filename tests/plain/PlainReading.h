#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The plain reading of a word list: what a load must make of a file's bytes,
// written from the rules of a word list without the program's own text code,
// so that the fuzz target and the tests have one reference to hold the loader
// to (PlainMatching.h does the same for the dictionary search).
//
// The file is UTF-8 when every sequence in it is well formed (a byte-order
// mark at its start dropped), else each byte is one character, of the code
// page the program judges the file to be in (text/CodePage.h, the one part of
// the program's text code it takes: the judging is tested on its own) where
// that code page has one and of Latin-1 where not; lines end at CR LF, LF or
// CR; each line is put in normal form C, and it is a word when its first
// character is a lower-case letter or a letter of a script without case (ICU
// gives both, called directly); the words are grouped by first character in
// code point order, each group in file order. Each sequence is decoded the
// long way, one character at a time. It is slow on purpose and knows nothing
// of blocks, kernels or the window.
namespace plain {

using Chars = std::u32string;

// The code points of `s` when it is well-formed UTF-8: no overlong form, no
// surrogate, nothing past U+10FFFF.
std::optional<Chars> FromUtf8(std::string_view s);
// `s` read as 8-bit text in `codePage` (a name ICU knows): every byte one
// character.
Chars FromEightBit(std::string_view s, const std::string& codePage);
std::string ToUtf8(const Chars& chars);
// `chars` in normal form C.
Chars Nfc(const Chars& chars);

struct Word {
  Chars chars;  // in normal form C
  std::string utf8;
};
using Words = std::vector<Word>;

// The word a line makes once in normal form C, if it is one.
std::optional<Word> LineWord(const Chars& line);
// The lines of a text: a line ends at CR LF, LF or CR, and the last one needs
// no line end. Those bytes stand for themselves in UTF-8 and in 8-bit text.
std::vector<std::string> SplitLines(std::string_view bytes);
std::string_view DropByteOrderMark(std::string_view bytes);
// The same words grouped by first character in code point order (a to z come
// first, as no other lower-case letter lies below them), in file order within
// each.
Words Grouped(Words words);

struct Reading {
  bool utf8 = false;     // else 8-bit text
  std::string codePage;  // of 8-bit text
  Words words;           // grouped
};
// What a load makes of a whole file.
Reading Read(std::string_view bytes);

// A word's key as the dictionary keeps it: a to z their own bits 0 to 25, any
// capital A to Z bit 26, any other character bit 27, a character past ASCII
// also bit (its code point mod 26), and the length in characters in the top 4
// bits, 15 meaning 15 or more.
std::uint32_t KeyOf(const Chars& word);

}  // namespace plain
