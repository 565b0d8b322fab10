/*
 * Works out UTF-8 boundaries, decoding and encoding by hand, and asks ICU for letter categories
 * and normal form C. SequenceLength is the one validator; CharLength and NextChar build on it, and
 * CountChars and PrefixBytes step by CharLength, so each malformed byte counts as one character.
 * Ask fills the per-character cache that Properties reads, and Nfc fetches ICU's NFC normalizer
 * once for both Ask and ToNfc.
 */
#include "text/Unicode.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <array>
#include <cstring>
#include <vector>

namespace text {

// Reads s[0] without a check, so `p` must be before `end`.
std::size_t SequenceLength(const char* p, const char* end) {
  const auto* s = reinterpret_cast<const unsigned char*>(p);
  const auto left = static_cast<std::size_t>(end - p);
  const unsigned char b = s[0];
  // The lead byte gives the length and the range of the byte after it, which
  // rules out overlong forms, surrogates and code points past U+10FFFF.
  std::size_t n;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    // ED A0 80 would be U+D800; the cap of 9F on the second byte rejects it, as E0 80 80 fails the
    // floor of A0.
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    // C0, C1, F5 to FF and lone continuation bytes 80 to BF start no sequence.
    return 0;
  }
  // The length check comes first, so s[1] is read only when the bytes are there.
  if (left < n || s[1] < lo || s[1] > hi) return 0;
  for (std::size_t i = 2; i < n; ++i) {
    if (!IsContinuation(s[i])) return 0;
  }
  return n;
}

char32_t Decode(const char* p, std::size_t length) {
  const auto* s = reinterpret_cast<const unsigned char*>(p);
  switch (length) {
    case 2:
      // C3 A9 gives (0x03 << 6) | 0x29 = U+00E9.
      return (char32_t{s[0] & 0x1Fu} << 6) | (s[1] & 0x3Fu);
    case 3:
      return (char32_t{s[0] & 0x0Fu} << 12) | (char32_t{s[1] & 0x3Fu} << 6) | (s[2] & 0x3Fu);
    case 4:
      return (char32_t{s[0] & 0x07u} << 18) | (char32_t{s[1] & 0x3Fu} << 12) |
             (char32_t{s[2] & 0x3Fu} << 6) | (s[3] & 0x3Fu);
    default:
      // Length 1 or any other: ASCII as itself, any other byte its StrayByte, so 0xFF gives
      // U+DCFF.
      return s[0] < 0x80 ? char32_t{s[0]} : StrayByte(*p);
  }
}

std::size_t Encode(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  // U+1F600 gives F0 9F 98 80.
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

std::size_t CountChars(std::string_view s) {
  std::size_t chars = 0;
  const char* end = s.data() + s.size();
  // Each step moves at least one byte, so the loop ends even on bytes that are not UTF-8.
  for (const char* p = s.data(); p < end; p += CharLength(p, end)) ++chars;
  return chars;
}

std::size_t PrefixBytes(std::string_view s, std::size_t chars) {
  const char* end = s.data() + s.size();
  const char* p = s.data();
  // Stops when the string runs out: for "aé", 1 character gives 1 byte and 2 or more give 3.
  for (; chars > 0 && p < end; --chars) p += CharLength(p, end);
  return static_cast<std::size_t>(p - s.data());
}

// --- Unicode properties ----------------------------------------------------

namespace {

const UNormalizer2* Nfc() {
  // Fetched once on first use; nullptr when ICU fails, which every caller checks.
  static const UNormalizer2* nfc = [] {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* n = unorm2_getNFCInstance(&status);
    return U_SUCCESS(status) ? n : nullptr;
  }();
  return nfc;
}

}  // namespace

namespace detail {

std::uint8_t Ask(char32_t c) {
  const auto cp = static_cast<UChar32>(c);
  // kKnown makes every cached entry nonzero, so 0 can mean not asked yet.
  std::uint8_t p = kKnown;
  // Past U+10FFFF: no letter flags, counted as a boundary, and not cached.
  if (c > 0x10FFFF) return p | kBoundary;
  const auto type = u_charType(cp);
  if (type == U_LOWERCASE_LETTER) p |= kLower;
  if (type == U_OTHER_LETTER || type == U_MODIFIER_LETTER) p |= kCaseless;
  const UNormalizer2* nfc = Nfc();
  // A boundary before it, and kept as it is: some characters with a boundary
  // are still replaced by normal form C (U+212B ANGSTROM SIGN becomes Å).
  if (nfc != nullptr && unorm2_hasBoundaryBefore(nfc, cp) != 0) {
    UChar units[2];
    int32_t length = 0;
    UBool error = false;
    // quickCheck takes a string, so the code point is written as one or two UTF-16 units.
    U16_APPEND(units, length, 2, cp, error);
    UErrorCode status = U_ZERO_ERROR;
    if (!error && unorm2_quickCheck(nfc, units, length, &status) == UNORM_YES &&
        U_SUCCESS(status)) {
      p |= kBoundary;
    }
  }
  // Only the BMP is cached; higher code points ask ICU each time.
  if (c < 0x10000) properties[c] = p;
  return p;
}

}  // namespace detail

bool HasCapital(std::string_view s) {
  const char* p = s.data();
  const char* const end = p + s.size();
  while (p < end) {
    std::size_t length = 0;
    const char32_t c = NextChar(p, end, length);
    p += length;
    // ASCII is settled without ICU.
    if (c < 0x80) {
      if (c >= 'A' && c <= 'Z') return true;
    } else if (c != kNotUtf8) {
      const auto type = u_charType(static_cast<UChar32>(c));
      if (type == U_UPPERCASE_LETTER || type == U_TITLECASE_LETTER) return true;
    }
  }
  return false;
}

std::string ToNfc(std::string_view s) {
  const UNormalizer2* nfc = Nfc();
  if (nfc == nullptr || s.empty()) return std::string(s);
  // UTF-8 to UTF-16 and back: ICU normalises UTF-16. Each step is sized by a
  // first call that only measures.
  UErrorCode status = U_ZERO_ERROR;
  int32_t units = 0;
  // Measures only: with no buffer ICU reports an overflow, hence the reset of status before the
  // real call.
  u_strFromUTF8WithSub(nullptr, 0, &units, s.data(), static_cast<int32_t>(s.size()), 0xFFFD,
                       nullptr, &status);
  status = U_ZERO_ERROR;
  // One unit more than measured, leaving room for a terminator.
  std::vector<UChar> wide(static_cast<std::size_t>(units) + 1);
  u_strFromUTF8WithSub(wide.data(), units + 1, &units, s.data(), static_cast<int32_t>(s.size()),
                       0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return std::string(s);
  // Composition never makes a text longer than its decomposition, which is
  // at most three times the text (Unicode's stability guarantee for NFC is 3).
  std::vector<UChar> normal(static_cast<std::size_t>(units) * 3 + 1);
  const int32_t length = unorm2_normalize(nfc, wide.data(), units, normal.data(),
                                          static_cast<int32_t>(normal.size()), &status);
  if (U_FAILURE(status)) return std::string(s);
  int32_t bytes = 0;
  status = U_ZERO_ERROR;
  // Measures the UTF-8 length before writing into an exactly sized string.
  u_strToUTF8(nullptr, 0, &bytes, normal.data(), length, &status);
  std::string out(static_cast<std::size_t>(bytes), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), bytes, &bytes, normal.data(), length, &status);
  // Any real failure returns the input unchanged rather than a partial result.
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return std::string(s);
  return out;
}

}  // namespace text
