/*
 * Turns an encoding name into a Charset and decodes bytes in that encoding to UTF-8. Names spelled
 * as UTF-8 skip ICU entirely; any other name is first respelled for ICU and opened as an ICU
 * converter. A converter of a single-byte type is run once on each of the 256 byte values to fill
 * a table of UTF-8 slots, and the converter is then closed. Any other converter is kept and shared
 * by the Charset's copies. AppendUtf8 picks the path by whichever of the three states the factory
 * set, and Convert is the ICU path both table building and multi-byte decoding go through.
 */
#include "text/Charset.h"

#include <unicode/ucnv.h>

#include <array>
#include <cctype>
#include <cstring>
#include <vector>

#include "text/Unicode.h"

namespace text {

namespace {

// Lowers ASCII letters only; the cast to unsigned char keeps bytes of 0x80 and up valid for
// tolower.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// ICU's name for an encoding as spelling dictionaries write it. ICU knows
// most spellings itself; these are the ones it does not ("ISO8859-7",
// "microsoft-cp1251", "ISCII-DEVANAGARI", "TIS620-2533").
std::string IcuName(std::string_view name) {
  const std::string lower = Lower(name);
  // Yields what follows the prefix only when something does, so a bare "cp" yields nullopt and
  // falls through.
  const auto rest = [&](std::string_view prefix) -> std::optional<std::string> {
    if (lower.size() > prefix.size() && lower.compare(0, prefix.size(), prefix) == 0) {
      return lower.substr(prefix.size());
    }
    return std::nullopt;
  };
  // For example "ISO8859-7" lowers to "iso8859-7", leaves "7", and becomes "ISO-8859-7".
  if (auto n = rest("iso8859-")) return "ISO-8859-" + *n;
  if (auto n = rest("iso8859_")) return "ISO-8859-" + *n;
  if (auto n = rest("microsoft-cp")) return "windows-" + *n;
  if (auto n = rest("cp")) return "windows-" + *n;
  if (lower == "iscii-devanagari") return "ISCII,version=0";
  if (lower == "tis620-2533") return "TIS-620";
  // Any other name goes to ICU in its given case, for ICU's own alias lookup.
  return std::string(name);
}

struct Closer {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, Closer>;

Converter Open(const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  Converter c(ucnv_open(name.c_str(), &status));
  if (U_FAILURE(status)) return nullptr;
  return c;
}

// Decodes `bytes` with `c` and appends the UTF-8 to `out`.
void Convert(UConverter* c, std::string_view bytes, std::string& out) {
  if (bytes.empty()) return;
  // Room for two UTF-16 units per input byte plus four; a status of failure from ICU leaves `out`
  // untouched.
  std::vector<UChar> units(bytes.size() * 2 + 4);
  UErrorCode status = U_ZERO_ERROR;
  // Clears state left by earlier text, which matters for stateful encodings sharing one converter.
  ucnv_resetToUnicode(c);
  const int32_t n = ucnv_toUChars(c, units.data(), static_cast<int32_t>(units.size()), bytes.data(),
                                  static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return;
  for (int32_t i = 0; i < n;) {
    char32_t cp = units[static_cast<std::size_t>(i++)];
    // Joins a high and low surrogate into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = U+1F600. A lone surrogate goes to Encode as it is.
    if (cp >= 0xD800 && cp < 0xDC00 && i < n) {
      const char32_t low = units[static_cast<std::size_t>(i)];
      if (low >= 0xDC00 && low < 0xE000) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    char utf8[4];
    out.append(utf8, Encode(cp, utf8));
  }
}

}  // namespace

std::optional<Charset> Charset::Named(std::string_view name) {
  const std::string lower = Lower(name);
  if (lower == "utf-8" || lower == "utf8") return Utf8();
  const std::string icu = IcuName(name);
  Converter c = Open(icu);
  if (!c) return std::nullopt;
  Charset set;
  const UConverterType type = ucnv_getType(c.get());
  // CESU-8 is passed through as UTF-8 too.
  if (type == UCNV_UTF8 || type == UCNV_CESU8) return Utf8();
  if (type == UCNV_SBCS || type == UCNV_LATIN_1 || type == UCNV_US_ASCII) {
    // Undefined bytes come out as U+FFFD, not as the substitute control, and
    // then stand for the Latin-1 character of their number.
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setSubstString(c.get(), u"\uFFFD", 1, &status);
    auto table = std::make_shared<Table>();
    // Decodes each byte on its own; an empty, overlong or U+FFFD result falls back to the byte's
    // own code point, so 0xE9 becomes C3 A9.
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      std::string one;
      Convert(c.get(), std::string_view(&byte, 1), one);
      if (one.empty() || one.size() > 4 || one == "\xEF\xBF\xBD") {
        char latin1[4];
        one.assign(latin1, Encode(static_cast<char32_t>(b), latin1));
      }
      // Copies at most 4 bytes; the rest of the slot stays zero from the value-initialised table.
      std::copy(one.begin(), one.end(), table->utf8[static_cast<std::size_t>(b)].begin());
      table->length[static_cast<std::size_t>(b)] = static_cast<unsigned char>(one.size());
    }
    set.table_ = std::move(table);
    return set;
  }
  // The deleter closes the converter when the last copy of the Charset is gone.
  set.converter_ =
      std::shared_ptr<void>(c.release(), [](void* p) { ucnv_close(static_cast<UConverter*>(p)); });
  return set;
}

Charset Charset::Utf8() {
  Charset set;
  set.utf8_ = true;
  return set;
}

Charset Charset::Latin1() {
  // Goes through Named, so this takes the table path and its fallback for undefined bytes.
  return *Named("ISO-8859-1");
}

void Charset::AppendUtf8(std::string& out, std::string_view bytes) const {
  if (utf8_) {
    out.append(bytes);
  } else if (table_) {
    // Written in place: a character takes at most 4 bytes.
    const std::size_t start = out.size();
    // Grows `out` to the worst case, then copies all 4 bytes of each slot but advances only by its
    // length, so the next character overwrites the slack. For Latin-1 "é", 4 bytes are reserved,
    // C3 A9 00 00 copied, the pointer moves 2, and the final resize trims to 2.
    out.resize(start + 4 * bytes.size());
    char* to = out.data() + start;
    for (const char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      std::memcpy(to, table_->utf8[b].data(), 4);
      to += table_->length[b];
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
  } else if (converter_) {
    Convert(static_cast<UConverter*>(converter_.get()), bytes, out);
  }
}

}  // namespace text
