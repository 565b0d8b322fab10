#pragma once

#include <array>

#include "files/WordKey.h"

// The characters below U+0800 (ASCII and the two-byte characters of UTF-8),
// for the portable kernel, which reads a line a character at a time: for
// each, by code point, its key bits and kMayChange when normal form C may
// change it or join it to the character before. Made from the
// program's text rules the first time it is asked for, so that a character
// costs one look-up whatever its alphabet. It does not read lines.
namespace chartable {

inline constexpr wordkey::Key32 kMayChange = wordkey::kWide;

using Table = std::array<wordkey::Key32, 0x800>;

// Makes the table.
Table Make();
// The table, made the first time it is asked for; ask once a line, not once a
// character (it checks that it is made).
inline const Table& Get() {
  static const Table table = Make();
  return table;
}

// The code point of the character that starts with byte `b`, followed by
// `next`, when it is ASCII or takes two bytes; `pair` tells the latter. For
// any other byte, `b` itself.
inline unsigned CodePoint(unsigned b, unsigned next, bool& pair) {
  pair = b >= 0xC2 && b <= 0xDF && (next & 0xC0) == 0x80;
  return pair ? (b & 0x1Fu) << 6 | (next & 0x3Fu) : b;
}

}  // namespace chartable
