/*
 * Turns a word list's bytes into the reference Reading. Read tests the whole file as UTF-8 and
 * otherwise takes the program's code-page guess. It then splits the lines and decodes each one
 * with FromUtf8 or FromEightBit. LineWord puts each line in NFC and keeps the words, and Grouped
 * stable-sorts them by first character. KeyOf stands apart and computes a word's bit key. Fail
 * aborts on an ICU setup or normalisation error.
 */
#include "tests/plain/PlainReading.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unorm2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "text/CodePage.h"

namespace plain {

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "plain reading: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace

// Each sequence is read the long way (its lead byte's length, then its value)
// and then refused if it is overlong, a surrogate or past U+10FFFF.
std::optional<Chars> FromUtf8(std::string_view s) {
  Chars out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n;
    char32_t c, least;
    if (b < 0x80) {
      n = 1, c = b, least = 0;
    } else if ((b & 0xE0) == 0xC0) {
      n = 2, c = b & 0x1F, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      n = 3, c = b & 0x0F, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      n = 4, c = b & 0x07, least = 0x10000;
    } else {
      // Continuation bytes 80 to BF and bytes F8 to FF cannot start a sequence.
      return std::nullopt;
    }
    if (s.size() - i < n) return std::nullopt;
    for (std::size_t k = 1; k < n; ++k) {
      const auto more = static_cast<unsigned char>(s[i + k]);
      if ((more & 0xC0) != 0x80) return std::nullopt;
      c = c << 6 | (more & 0x3F);
    }
    // For example, C0 80 decodes to 0, below least 0x80, so it is refused as overlong; ED A0 80
    // decodes to 0xD800, a surrogate.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    out += c;
    i += n;
  }
  return out;
}

Chars FromEightBit(std::string_view s, const std::string& codePage) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(codePage.c_str(), &status);
  if (U_FAILURE(status)) Fail("no converter for " + codePage);
  // With the stop callback, a byte the code page cannot map gives a failure status.
  ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  Chars out;
  for (char ch : s) {
    // One byte at a time, each one character: a byte the code page leaves
    // unassigned is the Latin-1 character of its number.
    UChar unit[2];
    status = U_ZERO_ERROR;
    ucnv_resetToUnicode(converter);
    const int32_t n = ucnv_toUChars(converter, unit, 2, &ch, 1, &status);
    const auto b = static_cast<unsigned char>(ch);
    // A failure, a result other than one unit, or U+FFFD or U+001A falls back to the byte's own
    // number, so an unmapped byte 0x81 becomes U+0081.
    out += U_SUCCESS(status) && n == 1 && unit[0] != 0xFFFD && unit[0] != 0x1A ? char32_t{unit[0]}
                                                                               : char32_t{b};
  }
  ucnv_close(converter);
  return out;
}

std::string ToUtf8(const Chars& chars) {
  std::string out;
  for (char32_t c : chars) {
    // Encodes by range, one to four bytes; for example, U+00F1 gives C3 B1.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// By ICU's normaliser on UTF-16.
Chars Nfc(const Chars& chars) {
  static const UNormalizer2* const nfc = [] {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* n = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status)) Fail(std::string("unorm2_getNFCInstance: ") + u_errorName(status));
    return n;
  }();
  std::u16string units;
  for (char32_t c : chars) {
    // Code points above U+FFFF become surrogate pairs: U+1F600 gives D83D DE00.
    if (c < 0x10000) {
      units += static_cast<char16_t>(c);
    } else {
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  UErrorCode status = U_ZERO_ERROR;
  // The first call has no buffer and only measures the result, leaving an overflow status, which
  // is why status is reset before the real call.
  const int32_t length =
      unorm2_normalize(nfc, units.data(), static_cast<int32_t>(units.size()), nullptr, 0, &status);
  std::u16string normal(static_cast<std::size_t>(length), u'\0');
  status = U_ZERO_ERROR;
  unorm2_normalize(nfc, units.data(), static_cast<int32_t>(units.size()), normal.data(), length,
                   &status);
  if (U_FAILURE(status)) Fail(std::string("unorm2_normalize: ") + u_errorName(status));
  Chars out;
  for (std::size_t i = 0; i < normal.size(); ++i) {
    const char32_t u = normal[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < normal.size()) {
      out += 0x10000 + ((u - 0xD800) << 10) + (normal[++i] - 0xDC00);
    } else {
      out += u;
    }
  }
  return out;
}

std::optional<Word> LineWord(const Chars& line) {
  Chars chars = Nfc(line);
  // Dropping empty lines here keeps chars[0] valid for Grouped, KeyOf users and Expected.
  if (chars.empty()) return std::nullopt;
  const auto type = u_charType(static_cast<UChar32>(chars[0]));
  if (type != U_LOWERCASE_LETTER && type != U_OTHER_LETTER && type != U_MODIFIER_LETTER) {
    return std::nullopt;
  }
  std::string utf8 = ToUtf8(chars);
  return Word{std::move(chars), std::move(utf8)};
}

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = bytes.size();
    lines.emplace_back(bytes.substr(at, end - at));
    at = end + 1;
    // CR followed by LF is one line end, so "a\r\n\nb" gives a, an empty line and b; a final line
    // end adds no empty line.
    if (end < bytes.size() && bytes[end] == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;
  }
  return lines;
}

std::string_view DropByteOrderMark(std::string_view bytes) {
  return bytes.substr(0, 3) == "\xEF\xBB\xBF" ? bytes.substr(3) : bytes;
}

Words Grouped(Words words) {
  std::stable_sort(words.begin(), words.end(),
                   [](const Word& a, const Word& b) { return a.chars[0] < b.chars[0]; });
  return words;
}

Reading Read(std::string_view bytes) {
  Reading r;
  r.utf8 = FromUtf8(bytes).has_value();
  if (!r.utf8) r.codePage = text::GuessCodePage(bytes);
  Words words;
  for (const std::string& line : SplitLines(r.utf8 ? DropByteOrderMark(bytes) : bytes)) {
    const std::optional<Word> w =
        LineWord(r.utf8 ? *FromUtf8(line) : FromEightBit(line, r.codePage));
    if (w) words.push_back(*w);
  }
  r.words = Grouped(std::move(words));
  return r;
}

std::uint32_t KeyOf(const Chars& word) {
  std::uint32_t key = 0;
  for (char32_t c : word) {
    if (c >= 'a' && c <= 'z') {
      key |= std::uint32_t{1} << (c - 'a');
    } else if (c >= 'A' && c <= 'Z') {
      key |= std::uint32_t{1} << 26;
    } else {
      key |= std::uint32_t{1} << 27;
      // For ñ, 241 mod 26 is 7, so besides bit 27 it sets the bit that h uses.
      if (c >= 0x80) key |= std::uint32_t{1} << (c % 26);
    }
  }
  // "ab" gives bits 0 and 1 plus 2 << 28, which is 0x20000003.
  return key | static_cast<std::uint32_t>(std::min<std::size_t>(word.size(), 15)) << 28;
}

}  // namespace plain
