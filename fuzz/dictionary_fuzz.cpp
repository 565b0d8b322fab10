// Fuzz target: arbitrary bytes as a dictionary file.
//
// The bytes go through the Load Dictionary command exactly as a chosen file
// would, and the loaded list is checked against a plain reading of the same
// bytes: the words, their order, the first-letter index and the words' keys.
// The reader and the word collector are also run on their own with blocks of a
// few bytes, so that lines cross block edges, and the load's loop with each
// way of gathering letters the CPU can run. Then dictionary searches run in both modes ("Allow
// Shorter Words" off and on), with and without the keys the load made, on inputs of one to ten
// characters drawn from the bytes, and every report is checked against a
// word-by-word test of the whole list. Any difference aborts, which the fuzzer
// records as a finding, as it does any sanitizer report.
//
// It does not test the window, Stop or Reset (the window and logic suites do);
// the file is a memory file, so a long run writes nothing to disk.

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "files/Dictionary.h"
#include "files/WordKey.h"
#include "tests/Harness.h"

namespace {

using Words = std::vector<std::string>;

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

// The lines of a file, read the plain way: a line ends at CR LF, LF or CR,
// and the last one needs no line end.
Words FileLines(std::string_view bytes) {
  Words lines;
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

// The words among them: the lines that begin with a lower-case letter a to z,
// in file order.
Words FileWords(const Words& lines) {
  Words words;
  for (const std::string& line : lines) {
    if (!line.empty() && line[0] >= 'a' && line[0] <= 'z') words.push_back(line);
  }
  return words;
}

// The same words grouped by first letter, a to z, in file order within each
// letter, as the dictionary holds them.
Words Grouped(const Words& words) {
  Words grouped;
  for (char c = 'a'; c <= 'z'; ++c) {
    for (const std::string& w : words) {
      if (w[0] == c) grouped.push_back(w);
    }
  }
  return grouped;
}

// Whether dictionary word `d` is reported for `input`. Same length: the word
// has the input's length and holds each of its characters somewhere. Shorter
// words: the word can be spelled from the input's characters, each used at
// most as often as the input has it.
bool Fits(std::string_view d, std::string_view input, bool shorter) {
  if (!shorter) {
    if (d.size() != input.size()) return false;
    for (char c : input) {
      if (d.find(c) == std::string_view::npos) return false;
    }
    return true;
  }
  if (d.size() > input.size()) return false;
  std::string left(input);
  for (char c : d) {
    const std::size_t p = left.find(c);
    if (p == std::string::npos) return false;
    left.erase(p, 1);
  }
  return true;
}

// What a search reports: the words that fit, from the ranges of the letters
// a to z that occur in the input, each range in dictionary order.
Words Expected(const Words& dictionary, std::string_view input, bool shorter) {
  Words found;
  for (char c = 'a'; c <= 'z'; ++c) {
    if (input.find(c) == std::string_view::npos) continue;
    for (const std::string& d : dictionary) {
      if (d[0] == c && Fits(d, input, shorter)) found.push_back(d);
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

void CheckLoaded(const Harness& h, const Words& grouped) {
  const frmMain& f = h.form;
  Require(h.host.errors.empty(),
          [&] { return "the load reported an error: " + h.host.errors.front(); });
  Require(!h.host.Busy() && h.host.Enabled(Control::btnFind) &&
              h.host.Enabled(Control::btnLoadDict) && h.host.Enabled(Control::btnSaveOutput),
          "the window was not given back after the load");
  const auto n = static_cast<std::int32_t>(grouped.size());
  Require(f.lngDictWords == n && f.strDict.Count() == n, [&] {
    return "loaded " + std::to_string(f.strDict.Count()) + " words (lngDictWords " +
           std::to_string(f.lngDictWords) + "), the file has " + std::to_string(n);
  });
  Require(h.host.Text(Control::lblNumDictWords) == std::to_string(n),
          [&] { return "lblNumDictWords shows " + h.host.Text(Control::lblNumDictWords); });

  // The index: monotone, within the list, slot 26 the count, and every word
  // in its own letter's range.
  Require(f.lngIndex[0] == 0 && f.lngIndex[26] == f.lngDictWords, "index does not span the list");
  for (int c = 0; c < 26; ++c) {
    const std::int32_t first = f.lngIndex[static_cast<std::size_t>(c)];
    const std::int32_t last = f.lngIndex[static_cast<std::size_t>(c) + 1];
    Require(0 <= first && first <= last && last <= f.lngDictWords,
            [&] { return "index slot " + std::to_string(c) + " out of order or out of the list"; });
    for (std::int32_t i = first; i < last; ++i) {
      const std::string_view w = f.strDict(i);
      Require(!w.empty() && w[0] == 'a' + c, [&] {
        return "word " + std::to_string(i) + " \"" + Shown(w) + "\" in the range of " +
               std::string(1, static_cast<char>('a' + c));
      });
    }
  }

  Require(f.dictKeys.size() == grouped.size(), "not one key per word");
  for (std::int32_t i = 0; i < n; ++i) {
    const std::string_view w = f.strDict(i);
    const std::string& expected = grouped[static_cast<std::size_t>(i)];
    Require(w.find_first_of("\r\n") == std::string_view::npos,
            [&] { return "line end inside word " + std::to_string(i) + " \"" + Shown(w) + "\""; });
    Require(w == expected, [&] {
      return "word " + std::to_string(i) + " is \"" + Shown(w) + "\", the file has \"" +
             Shown(expected) + "\"";
    });
    Require(f.dictKeys[static_cast<std::size_t>(i)] == wordkey::Key(w),
            [&] { return "key of word " + std::to_string(i) + " \"" + Shown(w) + "\""; });
  }
}

void CheckBuilt(const Dictionary& d, const std::string& what, const Words& grouped) {
  Require(d.words.Count() == static_cast<std::int32_t>(grouped.size()) &&
              d.keys.size() == grouped.size(),
          [&] { return what + ": word count"; });
  for (std::size_t i = 0; i < grouped.size(); ++i) {
    const std::string_view w = d.words(static_cast<std::int32_t>(i));
    Require(w == grouped[i] && d.keys[i] == wordkey::Key(w),
            [&] { return what + ": word " + std::to_string(i); });
  }
}

// The loader's own parts once more, with blocks of a few bytes instead of the
// load's large ones, so that line ends, CR LF pairs and whole lines fall across
// block edges as they do in a large file.
void CheckSmallBlocks(const std::string& file, std::size_t block, const Words& lines,
                      const Words& grouped) {
  LineReader reader(block);
  Require(reader.Open(file).empty(), "the word file did not open");
  DictionaryBuilder builder;
  std::string_view line;
  wordkey::Key32 letters;
  std::size_t n = 0;
  while (reader.Next(line, letters)) {
    Require(n < lines.size() && line == lines[n], [&] {
      return "block " + std::to_string(block) + ": line " + std::to_string(n) + " is \"" +
             Shown(line) + "\", the file has " +
             (n < lines.size() ? "\"" + Shown(lines[n]) + "\"" : std::string("no more lines"));
    });
    Require(letters == wordkey::Letters(line), [&] {
      return "block " + std::to_string(block) + ": letters of line " + std::to_string(n);
    });
    builder.Add(line, letters);
    ++n;
  }
  Require(reader.Error().empty() && n == lines.size(), [&] {
    return "block " + std::to_string(block) + ": " + std::to_string(n) + " lines read of " +
           std::to_string(lines.size()) + " " + reader.Error();
  });
  CheckBuilt(builder.Finish(), "block " + std::to_string(block), grouped);

  // The load's own loop, with each letter gathering this CPU can run.
  for (LetterGathering g : {LetterGathering::portable, LetterGathering::avx2}) {
    SetLetterGathering(g);
    const std::string what =
        "block " + std::to_string(block) + ", " +
        (CurrentLetterGathering() == LetterGathering::avx2 ? "AVX2" : "portable");
    LineReader lineReader(block);
    Require(lineReader.Open(file).empty(), "the word file did not open");
    DictionaryBuilder lineBuilder;
    const DictionaryBuilder::Read read = lineBuilder.AddLines(lineReader, [] { return true; });
    Require(read == DictionaryBuilder::Read::end && lineReader.Error().empty(),
            [&] { return what + ": the lines were not read to the end"; });
    CheckBuilt(lineBuilder.Finish(), what, grouped);
  }
  SetLetterGathering(LetterGathering::automatic);
}

void CheckSearch(Harness& h, const Words& grouped, std::string_view input, bool shorter,
                 const char* keys) {
  h.SetCheck(Control::chkShort, shorter);
  h.Find(input);
  const std::string what = std::string(shorter ? "shorter words" : "same length") + ", " + keys +
                           ", input \"" + Shown(input) + "\": ";
  const Words expected = Expected(grouped, input, shorter);
  const Words found = h.Found();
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
  const std::string view = Lines(found);
  if (view.size() + 2 <= kOutputLimit) {
    Require(h.Show(Control::txtOutput) == view,
            [&] { return what + "the output view differs from the reports"; });
  }
}

// Search inputs of one to ten characters from the bytes: a run of raw bytes
// (its length set by the first byte), and the first and the last word of the
// file, which make matches likely.
std::vector<std::string> Inputs(std::string_view bytes, const Words& words) {
  std::vector<std::string> inputs;
  auto add = [&](std::string_view s) {
    s = s.substr(0, kInputLimit);
    if (s.empty()) return;
    for (const std::string& seen : inputs) {
      if (seen == s) return;
    }
    inputs.emplace_back(s);
  };
  if (!bytes.empty()) {
    add(bytes.substr(1, 1 + static_cast<unsigned char>(bytes[0]) % kInputLimit));
  }
  if (!words.empty()) {
    add(words.front());
    add(words.back());
  }
  return inputs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Words lines = FileLines(bytes);
  const Words words = FileWords(lines);
  const Words grouped = Grouped(words);

  const std::string& file = WordFile(bytes);
  Harness h;
  h.host.openAnswers.push_back(file);
  h.Click(Control::btnLoadDict);
  CheckLoaded(h, grouped);
  // A block size of 1 to 16 bytes, from the last byte.
  const std::size_t block = size == 0 ? 1 : 1 + data[size - 1] % 16;
  CheckSmallBlocks(file, block, lines, grouped);

  const std::vector<std::string> inputs = Inputs(bytes, words);
  h.SetCheck(Control::chkSpell, true);
  for (const char* keys : {"keys from the load", "keys worked out while searching"}) {
    for (const std::string& input : inputs) {
      for (bool shorter : {false, true}) CheckSearch(h, grouped, input, shorter, keys);
    }
    // Without keys for its words, the search works them out as it goes.
    h.form.dictKeys.Release();
  }
  return 0;
}
