// Fuzz target: arbitrary bytes as a dictionary file.
//
// The bytes go through the Load Dictionary command exactly as a chosen file
// would, and the loaded list is checked against a plain reading of the same
// bytes, written here from the rules of a word list without the program's own
// text code: the file is UTF-8 when every sequence in it is well formed (a
// byte-order mark at its start dropped), else each byte is one character, of
// Windows-1252 where that code page has one and of Latin-1 where not; lines end
// at CR LF, LF or CR; each line is put in normal form C, and it is a word when
// its first character is a lower-case letter (ICU gives both); the words are
// grouped by first character in code point order, each group in file order.
// Checked: the words and their order, the count, lngIndex and wideIndex (every
// word in its letter's range, the ranges in order, next to each other and
// covering the list), and each word's key (its length in characters, capped,
// and its letters).
//
// The reader and the word collector are also run on their own with blocks of a
// few bytes, so that lines and the bytes of a character fall across block
// edges: the lines as read as UTF-8 and again as 8-bit text, what the collector
// makes of each line (a word, no word, or not UTF-8), and the load's loop with
// each line kernel the CPU can run. Then dictionary searches run
// in both modes ("Allow Shorter Words" off and on), with and without the keys
// the load made, on inputs of one to ten characters in normal form C drawn from
// the bytes (read as 8-bit text and as UTF-8) and from the words, and every
// report is checked against a character-by-character test of the whole list.
// One input is the raw bytes, which may not be UTF-8: its search must end and
// report only dictionary words. Any difference aborts, which the fuzzer records
// as a finding, as it does any sanitizer report.
//
// It does not test the window, Stop or Reset (the window and logic suites do),
// nor the normalisation of typed input (the window's edge does it); the file is
// a memory file, so a long run writes nothing to disk.

#include <sys/mman.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/DictionaryBuilder.h"
#include "files/LetterGathering.h"
#include "files/LineReader.h"
#include "files/WordKey.h"
#include "tests/Harness.h"

namespace {

using Chars = std::u32string;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "dictionary_fuzz: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

void Require(bool ok, const char* what) {
  if (!ok) Fail(what);
}
// The same, with a message that `what()` builds only on failure.
template <typename Message>
void Require(bool ok, Message what) {
  if (!ok) Fail(what());
}

// --- the plain reading --------------------------------------------------------

// The code points of `s` when it is well-formed UTF-8. Each sequence is read
// the long way (its lead byte's length, then its value) and then refused if it
// is overlong, a surrogate or past U+10FFFF.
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
      return std::nullopt;
    }
    if (s.size() - i < n) return std::nullopt;
    for (std::size_t k = 1; k < n; ++k) {
      const auto more = static_cast<unsigned char>(s[i + k]);
      if ((more & 0xC0) != 0x80) return std::nullopt;
      c = c << 6 | (more & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    out += c;
    i += n;
  }
  return out;
}

// 8-bit text: a byte below 0x80 or from 0xA0 is the Latin-1 character of its
// number, and so is each of the five bytes Windows-1252 leaves unassigned (0).
constexpr char32_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

Chars FromEightBit(std::string_view s) {
  Chars out;
  for (char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    const char32_t cp1252 = b >= 0x80 && b < 0xA0 ? kWindows1252[b - 0x80] : 0;
    out += cp1252 != 0 ? cp1252 : char32_t{b};
  }
  return out;
}

std::string ToUtf8(const Chars& chars) {
  std::string out;
  for (char32_t c : chars) {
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

// `chars` in normal form C, by ICU's normaliser on UTF-16.
Chars Nfc(const Chars& chars) {
  static const UNormalizer2* const nfc = [] {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* n = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status)) Fail(std::string("unorm2_getNFCInstance: ") + u_errorName(status));
    return n;
  }();
  std::u16string units;
  for (char32_t c : chars) {
    if (c < 0x10000) {
      units += static_cast<char16_t>(c);
    } else {
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  UErrorCode status = U_ZERO_ERROR;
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

struct Word {
  Chars chars;  // in normal form C
  std::string utf8;
};
using Words = std::vector<Word>;

// The word a line makes once in normal form C, if it is one.
std::optional<Word> LineWord(const Chars& line) {
  Chars chars = Nfc(line);
  if (chars.empty() || u_charType(static_cast<UChar32>(chars[0])) != U_LOWERCASE_LETTER) {
    return std::nullopt;
  }
  std::string utf8 = ToUtf8(chars);
  return Word{std::move(chars), std::move(utf8)};
}

// The lines of a text: a line ends at CR LF, LF or CR, and the last one needs
// no line end. Those bytes stand for themselves in UTF-8 and in 8-bit text.
std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = bytes.size();
    lines.emplace_back(bytes.substr(at, end - at));
    at = end + 1;
    if (end < bytes.size() && bytes[end] == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;
  }
  return lines;
}

std::string_view DropByteOrderMark(std::string_view bytes) {
  return bytes.substr(0, 3) == "\xEF\xBB\xBF" ? bytes.substr(3) : bytes;
}

// The same words grouped by first character in code point order (a to z come
// first, as no other lower-case letter lies below them), in file order within
// each.
Words Grouped(Words words) {
  std::stable_sort(words.begin(), words.end(),
                   [](const Word& a, const Word& b) { return a.chars[0] < b.chars[0]; });
  return words;
}

struct Reading {
  bool utf8 = false;
  Words words;  // grouped
};

Reading Read(std::string_view bytes) {
  Reading r;
  r.utf8 = FromUtf8(bytes).has_value();
  Words words;
  for (const std::string& line : SplitLines(r.utf8 ? DropByteOrderMark(bytes) : bytes)) {
    const std::optional<Word> w = LineWord(r.utf8 ? *FromUtf8(line) : FromEightBit(line));
    if (w) words.push_back(*w);
  }
  r.words = Grouped(std::move(words));
  return r;
}

// A word's key as WordKey.h lays it out: a to z their own bits, any capital
// A to Z bit 26, any other character bit 27, a character past ASCII also the
// bit WideBits gives it, and the length in characters, 15 meaning 15 or more.
wordkey::Key32 KeyOf(const Chars& w) {
  wordkey::Key32 key = 0;
  for (char32_t c : w) {
    if (c >= 'a' && c <= 'z') {
      key |= wordkey::Key32{1} << (c - 'a');
    } else if (c >= 'A' && c <= 'Z') {
      key |= wordkey::Key32{1} << 26;
    } else if (c < 0x80) {
      key |= wordkey::Key32{1} << 27;
    } else {
      key |= wordkey::WideBits(c);
    }
  }
  return key | static_cast<wordkey::Key32>(std::min<std::size_t>(w.size(), 15)) << 28;
}

// Whether dictionary word `d` is reported for `input`. Same length: the word
// has as many characters as the input and holds each of its characters
// somewhere. Shorter words: the word can be spelled from the input's
// characters, each used at most as often as the input has it.
bool Fits(const Chars& d, const Chars& input, bool shorter) {
  if (!shorter) {
    if (d.size() != input.size()) return false;
    for (char32_t c : input) {
      if (d.find(c) == Chars::npos) return false;
    }
    return true;
  }
  if (d.size() > input.size()) return false;
  Chars left = input;
  for (char32_t c : d) {
    const std::size_t p = left.find(c);
    if (p == Chars::npos) return false;
    left.erase(p, 1);
  }
  return true;
}

// What a search reports: the words that fit, from the groups of the input's
// characters in code point order, each group in dictionary order.
std::vector<std::string> Expected(const Words& dictionary, const Chars& input, bool shorter) {
  std::vector<std::string> found;
  for (char32_t c : std::set<char32_t>(input.begin(), input.end())) {
    for (const Word& d : dictionary) {
      if (d.chars[0] == c && Fits(d.chars, input, shorter)) found.push_back(d.utf8);
    }
  }
  return found;
}

std::string Shown(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

std::string Shown(char32_t c) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
  return hex;
}

// --- the checks -----------------------------------------------------------------

// The word file, named so the loader opens it like any other: one memory
// file for the whole run, rewritten for each input.
const std::string& WordFile(std::string_view bytes) {
  static const int fd = memfd_create("tarnwick-fuzz-words", MFD_CLOEXEC);
  static const std::string name = "/proc/self/fd/" + std::to_string(fd);
  if (fd < 0) Fail(std::string("memfd_create: ") + std::strerror(errno));
  if (ftruncate(fd, 0) != 0) Fail(std::string("ftruncate: ") + std::strerror(errno));
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n =
        pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail(std::string("pwrite: ") + std::strerror(errno));
    done += static_cast<std::size_t>(n);
  }
  return name;
}

// A loaded list against the plain reading: the words in order, each one's key,
// and the index of a to z and of the letters past z.
void CheckDictionary(const std::string& what, const WordList& list,
                     const PageBuffer<wordkey::Key32>& keys,
                     const std::array<std::int32_t, 27>& index,
                     const std::vector<LetterRange>& wide, const Words& grouped) {
  const auto n = static_cast<std::int32_t>(grouped.size());
  Require(list.Count() == n && keys.size() == grouped.size(), [&] {
    return what + ": " + std::to_string(list.Count()) + " words and " +
           std::to_string(keys.size()) + " keys, the file has " + std::to_string(n) + " words";
  });
  for (std::int32_t i = 0; i < n; ++i) {
    const std::string_view w = list(i);
    const Word& expected = grouped[static_cast<std::size_t>(i)];
    Require(w == expected.utf8, [&] {
      return what + ": word " + std::to_string(i) + " is \"" + Shown(w) + "\", the file has \"" +
             Shown(expected.utf8) + "\"";
    });
    const wordkey::Key32 key = keys[static_cast<std::size_t>(i)];
    Require(key == KeyOf(expected.chars) && wordkey::Key(w) == key &&
                wordkey::Length(key) == std::min<std::size_t>(expected.chars.size(), 15),
            [&] { return what + ": key of word " + std::to_string(i) + " \"" + Shown(w) + "\""; });
  }

  // Every word lies in the range of its first character: a to z by lngIndex,
  // whose slot 26 is where the letters past z begin, and those by `wide`, in
  // code point order, each range right after the one before, the last ending
  // the list.
  auto inRange = [&](char32_t letter, std::int32_t first, std::int32_t end) {
    Require(0 <= first && first <= end && end <= n, [&] {
      return what + ": the range of " + Shown(letter) + " is " + std::to_string(first) + " to " +
             std::to_string(end) + " of " + std::to_string(n);
    });
    for (std::int32_t i = first; i < end; ++i) {
      Require(grouped[static_cast<std::size_t>(i)].chars[0] == letter, [&] {
        return what + ": word " + std::to_string(i) + " \"" + Shown(list(i)) +
               "\" in the range of " + Shown(letter);
      });
    }
  };
  Require(index[0] == 0, [&] { return what + ": the index does not start at 0"; });
  for (std::size_t c = 0; c < 26; ++c) {
    inRange(static_cast<char32_t>(U'a' + c), index[c], index[c + 1]);
  }
  std::int32_t at = index[26];
  char32_t last = U'z';
  for (const LetterRange& r : wide) {
    Require(r.letter > last && r.first == at && r.first < r.end, [&] {
      return what + ": the range of " + Shown(r.letter) + " (" + std::to_string(r.first) + " to " +
             std::to_string(r.end) + ") after that of " + Shown(last) + ", which ends at " +
             std::to_string(at);
    });
    inRange(r.letter, r.first, r.end);
    at = r.end;
    last = r.letter;
  }
  Require(at == n, [&] {
    return what + ": the ranges end at " + std::to_string(at) + " of " + std::to_string(n);
  });
}

void CheckLoaded(const Harness& h, const Words& grouped) {
  const frmMain& f = h.form;
  Require(h.host.errors.empty(),
          [&] { return "the load reported an error: " + h.host.errors.front(); });
  Require(!h.host.Busy() && h.host.Enabled(Control::btnFind) &&
              h.host.Enabled(Control::btnLoadDict) && h.host.Enabled(Control::btnSaveOutput),
          "the window was not given back after the load");
  const auto n = static_cast<std::int32_t>(grouped.size());
  Require(f.lngDictWords == n, [&] {
    return "lngDictWords is " + std::to_string(f.lngDictWords) + ", the file has " +
           std::to_string(n) + " words";
  });
  Require(h.host.Text(Control::lblNumDictWords) == std::to_string(n),
          [&] { return "lblNumDictWords shows " + h.host.Text(Control::lblNumDictWords); });
  CheckDictionary("load", f.strDict, f.dictKeys, f.lngIndex, f.wideIndex, grouped);
}

void CheckBuilt(const std::string& what, Dictionary d, const Words& grouped) {
  CheckDictionary(what, d.words, d.keys, d.index, d.wide, grouped);
}

const char* Name(DictionaryBuilder::Added a) {
  switch (a) {
    case DictionaryBuilder::Added::word:
      return "word";
    case DictionaryBuilder::Added::notAWord:
      return "notAWord";
    case DictionaryBuilder::Added::full:
      return "full";
    case DictionaryBuilder::Added::notText:
      return "notText";
  }
  return "?";
}

// The loader's own parts once more, with blocks of a few bytes instead of the
// load's large ones, so that line ends, CR LF pairs, a character's bytes and
// whole lines fall across block edges as they do in a large file.
void CheckSmallBlocks(const std::string& file, std::size_t block, std::string_view bytes,
                      const Reading& reading) {
  const std::string inBlocks = "block " + std::to_string(block);
  LineReader reader(block);
  Require(reader.Open(file).empty(), "the word file did not open");
  std::string_view line;
  wordkey::Key32 letters;

  // Read as UTF-8 (the reader's first way), the lines are the bytes as they
  // are, a byte-order mark at the start dropped, whether or not they are
  // UTF-8; the collector refuses each line that is not, and takes the others.
  {
    const std::vector<std::string> lines = SplitLines(DropByteOrderMark(bytes));
    DictionaryBuilder builder;
    Words words;
    std::size_t n = 0;
    while (reader.Next(line, letters)) {
      const std::string what = inBlocks + ", as UTF-8: line " + std::to_string(n);
      Require(n < lines.size() && line == lines[n], [&] {
        return what + " is \"" + Shown(line) + "\", the file has " +
               (n < lines.size() ? "\"" + Shown(lines[n]) + "\"" : std::string("no more lines"));
      });
      Require(letters == wordkey::Gather(line), [&] { return what + ": its letters"; });
      const std::optional<Chars> chars = FromUtf8(line);
      const std::optional<Word> word = chars ? LineWord(*chars) : std::nullopt;
      const DictionaryBuilder::Added expected = !chars ? DictionaryBuilder::Added::notText
                                                : word ? DictionaryBuilder::Added::word
                                                       : DictionaryBuilder::Added::notAWord;
      const DictionaryBuilder::Added added = builder.Add(line, letters);
      Require(added == expected, [&] {
        return what + " \"" + Shown(line) + "\" was added as " + Name(added) + ", not " +
               Name(expected);
      });
      if (word) words.push_back(*word);
      ++n;
    }
    Require(reader.Error().empty() && n == lines.size() && !reader.EightBit(), [&] {
      return inBlocks + ", as UTF-8: " + std::to_string(n) + " lines read of " +
             std::to_string(lines.size()) + " " + reader.Error();
    });
    CheckBuilt(inBlocks + ", the UTF-8 lines added one by one", builder.Finish(),
               Grouped(std::move(words)));
  }

  // Read again as 8-bit text: every byte one character, nothing dropped.
  {
    Require(reader.ReadAgainAsEightBit() && reader.EightBit(),
            [&] { return inBlocks + ": the file could not be read again " + reader.Error(); });
    const std::vector<std::string> lines = SplitLines(bytes);
    DictionaryBuilder builder;
    Words words;
    std::size_t n = 0;
    while (reader.Next(line, letters)) {
      const std::string what = inBlocks + ", as 8-bit text: line " + std::to_string(n);
      const Chars chars = n < lines.size() ? FromEightBit(lines[n]) : Chars();
      Require(n < lines.size() && line == ToUtf8(chars), [&] {
        return what + " is \"" + Shown(line) + "\", the file has " +
               (n < lines.size() ? "\"" + Shown(ToUtf8(chars)) + "\""
                                 : std::string("no more lines"));
      });
      Require(letters == wordkey::Gather(line), [&] { return what + ": its letters"; });
      const std::optional<Word> word = LineWord(chars);
      const DictionaryBuilder::Added added = builder.Add(line, letters);
      Require(added == (word ? DictionaryBuilder::Added::word : DictionaryBuilder::Added::notAWord),
              [&] { return what + " \"" + Shown(line) + "\" was added as " + Name(added); });
      if (word) words.push_back(*word);
      ++n;
    }
    Require(reader.Error().empty() && n == lines.size(), [&] {
      return inBlocks + ", as 8-bit text: " + std::to_string(n) + " lines read of " +
             std::to_string(lines.size()) + " " + reader.Error();
    });
    CheckBuilt(inBlocks + ", the 8-bit lines added one by one", builder.Finish(),
               Grouped(std::move(words)));
  }

  // The load's own loop, which decides what the file is, with each line
  // kernel this CPU can run.
  for (LetterGathering g : RunnableGatherings()) {
    SetLetterGathering(g);
    const std::string what = inBlocks + ", " + GatheringName(CurrentLetterGathering());
    LineReader lineReader(block);
    Require(lineReader.Open(file).empty(), "the word file did not open");
    DictionaryBuilder lineBuilder;
    const DictionaryBuilder::Read read = lineBuilder.AddLines(lineReader, [] { return true; });
    Require(read == DictionaryBuilder::Read::end && lineReader.Error().empty(),
            [&] { return what + ": the lines were not read to the end"; });
    Require(lineReader.EightBit() == !reading.utf8, [&] {
      return what + ": the file was read as " + (lineReader.EightBit() ? "8-bit text" : "UTF-8");
    });
    CheckBuilt(what, lineBuilder.Finish(), reading.words);
  }
  SetLetterGathering(LetterGathering::automatic);
}

struct Input {
  Chars chars;  // in normal form C, one to ten of them
  std::string utf8;
};

void CheckSearch(Harness& h, const Words& grouped, const Input& input, bool shorter,
                 const char* keys) {
  h.SetCheck(Control::chkShort, shorter);
  h.Find(input.utf8);
  const std::string what = std::string(shorter ? "shorter words" : "same length") + ", " + keys +
                           ", input \"" + Shown(input.utf8) + "\": ";
  Require(h.Show(Control::txtInput) == input.utf8, [&] {
    return what + "the input box holds \"" + Shown(h.Show(Control::txtInput)) + "\"";
  });
  const std::vector<std::string> expected = Expected(grouped, input.chars, shorter);
  const std::vector<std::string> found = h.Found();
  Require(!h.form.Searching() && h.form.blnRunning && h.Show(Control::lblComplete) == "100%",
          [&] { return what + "the search did not run to its end"; });
  Require(h.form.strParts.Count() == h.form.lngFound,
          [&] { return what + "found list and count differ"; });
  Require(h.Show(Control::lblFound) == std::to_string(found.size()),
          [&] { return what + "lblFound shows " + h.Show(Control::lblFound); });
  for (std::size_t i = 0; i < found.size(); ++i) {
    Require(i < expected.size() && found[i] == expected[i], [&] {
      return what + "report " + std::to_string(i + 1) + " is \"" + Shown(found[i]) +
             "\", expected \"" +
             (i < expected.size() ? Shown(expected[i]) : std::string("nothing")) + "\"";
    });
  }
  Require(found.size() == expected.size(), [&] {
    return what + std::to_string(found.size()) + " words reported, " +
           std::to_string(expected.size()) + " fit";
  });
  // The output view's cap counts characters; below it the view is the words.
  const std::string view = Lines(found);
  std::size_t chars = 0;
  for (const std::string& w : found) chars += FromUtf8(w)->size() + 2;
  if (chars <= kOutputLimit) {
    Require(h.Show(Control::txtOutput) == view,
            [&] { return what + "the output view differs from the reports"; });
  }
}

// A search for input that may not be UTF-8, which the window never gives:
// it must end, and report only words of the dictionary.
void CheckRawSearch(Harness& h, const std::set<std::string>& dictionary, std::string_view raw,
                    bool shorter, const char* keys) {
  h.SetCheck(Control::chkShort, shorter);
  h.Find(raw);
  const std::string what = std::string(shorter ? "shorter words" : "same length") + ", " + keys +
                           ", raw input \"" + Shown(raw) + "\": ";
  Require(!h.form.Searching() && h.form.blnRunning,
          [&] { return what + "the search did not run to its end"; });
  Require(h.form.strParts.Count() == h.form.lngFound,
          [&] { return what + "found list and count differ"; });
  for (const std::string& w : h.Found()) {
    Require(dictionary.count(w) != 0,
            [&] { return what + "\"" + Shown(w) + "\" is reported and is no dictionary word"; });
  }
}

// Search inputs of one to ten characters in normal form C, as the window
// gives them: a run of the bytes read as 8-bit text (its length set by the
// first byte), a run read as UTF-8 when it is, and the first and the last word
// of the file, which make matches likely.
std::vector<Input> Inputs(std::string_view bytes, const Words& words) {
  std::vector<Input> inputs;
  auto add = [&](const Chars& chars) {
    Chars c = Nfc(chars);
    if (c.size() > kInputLimit) c.resize(kInputLimit);
    if (c.empty() || Nfc(c) != c) return;
    for (const Input& seen : inputs) {
      if (seen.chars == c) return;
    }
    inputs.push_back({c, ToUtf8(c)});
  };
  if (!bytes.empty()) {
    const auto first = static_cast<unsigned char>(bytes[0]);
    add(FromEightBit(bytes.substr(1, 1 + first % kInputLimit)));
    if (const std::optional<Chars> chars = FromUtf8(bytes.substr(1, 1 + first % 40))) add(*chars);
  }
  if (!words.empty()) {
    add(words.front().chars);
    add(words.back().chars);
  }
  return inputs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Reading reading = Read(bytes);

  const std::string& file = WordFile(bytes);
  Harness h;
  h.host.openAnswers.push_back(file);
  h.Click(Control::btnLoadDict);
  CheckLoaded(h, reading.words);
  // A block size of 1 to 16 bytes, from the last byte.
  const std::size_t block = size == 0 ? 1 : 1 + data[size - 1] % 16;
  CheckSmallBlocks(file, block, bytes, reading);

  const std::vector<Input> inputs = Inputs(bytes, reading.words);
  const std::string_view raw =
      bytes.empty() ? bytes : bytes.substr(1, 1 + static_cast<unsigned char>(bytes[0]) % 16);
  std::set<std::string> dictionary;
  for (const Word& w : reading.words) dictionary.insert(w.utf8);
  h.SetCheck(Control::chkSpell, true);
  for (const char* keys : {"keys from the load", "keys worked out while searching"}) {
    for (bool shorter : {false, true}) {
      for (const Input& input : inputs) CheckSearch(h, reading.words, input, shorter, keys);
      if (!raw.empty()) CheckRawSearch(h, dictionary, raw, shorter, keys);
    }
    // Without keys for its words, the search works them out as it goes.
    h.form.dictKeys.Release();
  }
  return 0;
}
