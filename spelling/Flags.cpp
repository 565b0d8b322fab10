/*
 * Reads a flag field into numbers in one of four ways, chosen by the format. ReadFlag runs the
 * whole field through ReadFlags and keeps only the first flag.
 */
#include "spelling/Flags.h"

#include <algorithm>

#include "spelling/AffixChars.h"

namespace spelling {

void ReadFlags(std::string_view field, FlagFormat format, std::vector<Flag>& out) {
  switch (format) {
    case FlagFormat::single:
      for (const char c : field) out.push_back(static_cast<unsigned char>(c));
      break;
    case FlagFormat::twoBytes:
      // Bytes are taken in pairs, and an odd last byte is dropped: with five bytes, i is 0 and 2,
      // giving two flags.
      for (std::size_t i = 0; i + 1 < field.size(); i += 2) {
        out.push_back(static_cast<Flag>(static_cast<unsigned char>(field[i])) << 8 |
                      static_cast<unsigned char>(field[i + 1]));
      }
      break;
    case FlagFormat::number: {
      // Numbers 1 to 65535, separated by commas; anything else ends a number.
      std::uint32_t n = 0;
      bool digits = false;
      for (std::size_t i = 0; i <= field.size(); ++i) {
        // Reading one place past the end as a comma ends the last number like any other.
        const char c = i < field.size() ? field[i] : ',';
        if (c >= '0' && c <= '9') {
          // Once n passes 65535 it stops growing, so a long run of digits cannot overflow and is
          // dropped as out of range.
          n = n > 65535 ? n : n * 10 + static_cast<std::uint32_t>(c - '0');
          digits = true;
          continue;
        }
        if (digits && n >= 1 && n <= 65535) out.push_back(n);
        n = 0;
        digits = false;
        // Any byte but a digit or comma ends the field: "12,x3" gives 12 alone, and "0,5" gives 5.
        if (c != ',') break;
      }
      break;
    }
    case FlagFormat::utf8: {
      for (const char *p = field.data(), *end = p + field.size(); p < end;) {
        out.push_back(NextAffixChar(p, end));
      }
      break;
    }
  }
}

Flag ReadFlag(std::string_view field, FlagFormat format) {
  std::vector<Flag> flags;
  ReadFlags(field, format, flags);
  return flags.empty() ? 0 : flags.front();
}

}  // namespace spelling
