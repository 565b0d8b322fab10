/*
 * Fills chartable's table: ASCII from wordkey::kBits, and U+0080 to U+07FF from WideBits plus
 * kMayChange where no NFC boundary comes before the character.
 */
#include "files/kernels/CharTable.h"

#include "text/Unicode.h"

chartable::Table chartable::Make() {
  Table t{};
  for (char32_t c = 0; c < 0x80; ++c) t[c] = wordkey::kBits[c];
  for (char32_t c = 0x80; c < 0x800; ++c) {
    t[c] = wordkey::WideBits(c) | (text::HasNfcBoundaryBefore(c) ? 0 : kMayChange);
  }
  return t;
}
