/*
 * Fills twoByteChars once, via call_once: each two-byte character's key bits, plus kWide where no
 * NFC boundary precedes it.
 */
#include "files/kernels/Utf8Short.h"

#if defined(__SSE2__)

#include <mutex>

#include "text/Unicode.h"

void utf8short::MakeTables() {
  static std::once_flag made;
  std::call_once(made, [] {
    for (char32_t c = 0x80; c < 0x800; ++c) {
      twoByteChars[c] = wordkey::WideBits(c) | (text::HasNfcBoundaryBefore(c) ? 0 : wordkey::kWide);
    }
  });
}

#endif
