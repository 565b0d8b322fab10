// Fuzz target: arbitrary bytes as a dictionary file.
//
// The bytes go through the Load Dictionary command exactly as a chosen file
// would, and the loaded list is checked against the plain reading of the same
// bytes (tests/plain/PlainReading.h, written from the rules of a word list
// without the program's own text code), and every search against the plain
// search (tests/plain/PlainMatching.h).
//
// Checked: the words and their order, the count, lngIndex and wideIndex (every
// word in its letter's range, the ranges in order, next to each other and
// covering the list), and each word's key (its length in characters, capped,
// and its letters).
//
// The reader and the word collector are also run on their own with blocks of a
// few bytes, so that lines and the bytes of a character fall across block
// edges: the lines as read as UTF-8 and again as 8-bit text, what the collector
// makes of each line (a word, no word, or not UTF-8), and the load's loop with
// each line kernel the CPU can run. Then dictionary searches run in both modes ("Allow Shorter
// Words" off and on), with and without the keys the load made, on inputs of one to ten characters
// in normal form C drawn from the bytes (read as 8-bit text and as UTF-8) and from the words, and
// every report is checked against a character-by-character test of the whole list. One input is the
// raw bytes, which may not be UTF-8: its search must end and report only dictionary words. Any
// difference aborts, which the fuzzer records as a finding, as it does any sanitizer report.
//
// It does not test the window, Stop or Reset (the window and logic suites do),
// nor the normalisation of typed input (the window's edge does it); the file is
// a memory file, so a long run writes nothing to disk.

#include <sys/mman.h>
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

#include "lists/DictionaryBuilder.h"
#include "lists/LineReader.h"
#include "lists/WordKey.h"
#include "lists/kernels/LineKernelChoice.h"
#include "tests/Harness.h"
#include "tests/plain/PlainMatching.h"
#include "tests/plain/PlainReading.h"

namespace {

using plain::Chars;
using plain::DropByteOrderMark;
using plain::Expected;
using plain::FromEightBit;
using plain::FromUtf8;
using plain::Grouped;
using plain::KeyOf;
using plain::LineWord;
using plain::Nfc;
using plain::Reading;
using plain::SplitLines;
using plain::ToUtf8;
using plain::Word;
using plain::Words;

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

// What every line kernel this CPU runs makes of a line the reader handed out,
// against the plain reading: its end, and, unless the kernel left the line to
// the text rules, its characters, their letter bits and the first of them. A
// line it works out must be UTF-8 in normal form C; and what a faster kernel
// works out the portable one must work out too.
void CheckKernels(const std::string& what, std::string_view line) {
  const auto* p = reinterpret_cast<const unsigned char*>(line.data());
  const std::optional<Chars> chars = FromUtf8(line);
  bool portableWorksItOut = false;
  for (LineKernelChoice g : RunnableLineKernels()) {
    const std::string by = what + ", " + LineKernelName(g) + " kernel: ";
    LineFacts facts;
    const std::size_t length = KernelLine(g, p, facts);
    Require(length == line.size(), [&] {
      return by + "the line is " + std::to_string(length) + " bytes, not " +
             std::to_string(line.size());
    });
    if (g == LineKernelChoice::portable) portableWorksItOut = !facts.rare;
    if (facts.rare) continue;
    Require(chars.has_value() && Nfc(*chars) == *chars, [&] {
      return by + "\"" + Shown(line) + "\" is worked out, but it is not UTF-8 in NFC";
    });
    const wordkey::Key32 letterBits = (wordkey::Key32{1} << wordkey::kLengthShift) - 1;
    const char32_t first = chars->empty() ? static_cast<char32_t>(p[line.size()]) : (*chars)[0];
    Require(facts.chars == chars->size() && facts.letters == (KeyOf(*chars) & letterBits) &&
                facts.first == first,
            [&] {
              return by + "\"" + Shown(line) + "\" has " + std::to_string(facts.chars) +
                     " characters, letters " + std::to_string(facts.letters) + ", first " +
                     Shown(facts.first) + "; the plain reading " + std::to_string(chars->size()) +
                     ", " + std::to_string(KeyOf(*chars) & letterBits) + ", " + Shown(first);
            });
    Require(portableWorksItOut,
            [&] { return by + "works out a line the portable kernel does not"; });
  }
}

// Read as UTF-8 (the reader's first way), the lines are the bytes as they
// are, a byte-order mark at the start dropped, whether or not they are
// UTF-8; the collector refuses each line that is not, and takes the others.
void CheckReadAsUtf8(LineReader& reader, const std::string& inBlocks, std::string_view bytes) {
  std::string_view line;
  LineFacts facts;
  const std::vector<std::string> lines = SplitLines(DropByteOrderMark(bytes));
  DictionaryBuilder builder;
  Words words;
  std::size_t n = 0;
  while (reader.Next(line, facts)) {
    const std::string what = inBlocks + ", as UTF-8: line " + std::to_string(n);
    Require(n < lines.size() && line == lines[n], [&] {
      return what + " is \"" + Shown(line) + "\", the file has " +
             (n < lines.size() ? "\"" + Shown(lines[n]) + "\"" : std::string("no more lines"));
    });
    CheckKernels(what, line);
    const std::optional<Chars> chars = FromUtf8(line);
    const std::optional<Word> word = chars ? LineWord(*chars) : std::nullopt;
    const DictionaryBuilder::Added expected = !chars ? DictionaryBuilder::Added::notText
                                              : word ? DictionaryBuilder::Added::word
                                                     : DictionaryBuilder::Added::notAWord;
    const DictionaryBuilder::Added added = builder.Add(line);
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

// Read again as 8-bit text: every byte one character of the code page the
// file was judged to be in, nothing dropped.
void CheckReadAsEightBit(LineReader& reader, const std::string& inBlocks, std::string_view bytes) {
  std::string_view line;
  LineFacts facts;
  Require(reader.ReadAgainAsEightBit() && reader.EightBit(),
          [&] { return inBlocks + ": the file could not be read again " + reader.Error(); });
  const std::vector<std::string> lines = SplitLines(bytes);
  DictionaryBuilder builder;
  Words words;
  std::size_t n = 0;
  while (reader.Next(line, facts)) {
    const std::string what = inBlocks + ", as 8-bit text: line " + std::to_string(n);
    const Chars chars = n < lines.size() ? FromEightBit(lines[n], reader.CodePage()) : Chars();
    Require(n < lines.size() && line == ToUtf8(chars), [&] {
      return what + " is \"" + Shown(line) + "\", the file has " +
             (n < lines.size() ? "\"" + Shown(ToUtf8(chars)) + "\"" : std::string("no more lines"));
    });
    CheckKernels(what, line);
    const std::optional<Word> word = LineWord(chars);
    const DictionaryBuilder::Added added = builder.Add(line);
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
void CheckLoadLoop(const std::string& file, std::size_t block, const std::string& inBlocks,
                   const Reading& reading) {
  for (LineKernelChoice g : RunnableLineKernels()) {
    ChooseLineKernel(g);
    const std::string what = inBlocks + ", " + LineKernelName(ChosenLineKernel());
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
  ChooseLineKernel(LineKernelChoice::automatic);
}

// The loader's own parts once more, with blocks of a few bytes instead of the
// load's large ones, so that line ends, CR LF pairs, a character's bytes and
// whole lines fall across block edges as they do in a large file.
void CheckSmallBlocks(const std::string& file, std::size_t block, std::string_view bytes,
                      const Reading& reading) {
  const std::string inBlocks = "block " + std::to_string(block);
  LineReader reader(block);
  Require(reader.Open(file).empty(), "the word file did not open");
  CheckReadAsUtf8(reader, inBlocks, bytes);
  CheckReadAsEightBit(reader, inBlocks, bytes);
  CheckLoadLoop(file, block, inBlocks, reading);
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
  const std::string view = ViewLines(found);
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
    add(FromEightBit(bytes.substr(1, 1 + first % kInputLimit), "windows-1252"));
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
  const Reading reading = plain::Read(bytes);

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
