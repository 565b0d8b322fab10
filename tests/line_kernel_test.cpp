#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "lists/WordKey.h"
#include "lists/kernels/LineKernelChoice.h"
#include "tests/Loads.h"
#include "tests/Utf8.h"
#include "tests/WordFiles.h"
#include "tests/plain/PlainReading.h"

// The line kernels (lists/kernels/) against the plain reading of word lists
// (tests/plain): every kernel this CPU runs must make the same words, keys
// and line ends of every line, leave to the text rules only what it must,
// and read the same whatever the block edges.

namespace {

using Words = std::vector<std::string>;

class LineKernels : public testing::TestWithParam<LineKernelChoice> {};

// Lines of 1 to 20 characters with `c` at every place, so that short lines
// meet the whole-line code and the bytes after them (the next line's) must be
// left out. `fill` gives the other characters.
void AddLinesWith(const std::string& c, int fill, std::string& bytes) {
  for (std::size_t length = 1; length <= 20; ++length) {
    const std::size_t step = length > 3 ? length / 3 : 1;
    for (std::size_t at = 0; at < length; at += step) {
      const std::string letter(1, char('a' + (fill + length) % 26));
      std::string line;
      for (std::size_t i = 0; i < length; ++i) line += i == at ? c : letter;
      bytes += line;
      bytes += fill % 2 == 0 ? "\r\n" : "\n";
    }
  }
}

// Each word's key is the one its own characters make, in an 8-bit file with
// every byte but the line ends, and in a UTF-8 file with characters of one to
// four bytes.
TEST_P(LineKernels, EveryByteGivesTheKeyOfItsWord) {
  const KernelFor chosen(GetParam());
  if (GetParam() != LineKernelChoice::automatic && ChosenLineKernel() != GetParam()) {
    GTEST_SKIP() << "this CPU cannot run that code";
  }
  struct File {
    const char* name;
    std::string bytes;
  };
  File files[2] = {{"8-bit, every byte", {}}, {"UTF-8", {}}};
  for (int b = 0; b < 256; ++b) {
    if (b == '\r' || b == '\n') continue;
    AddLinesWith(std::string(1, char(b)), b, files[0].bytes);
  }
  int fill = 0;
  for (const char* c : {"\u00e9", "\u00c9", "\u00df", "\u0436", "\u20ac", "\u4e2d", "\U0001F600",
                        "\U0001D41A", "x", "'"}) {
    AddLinesWith(c, fill++, files[1].bytes);
  }
  for (const File& f : files) {
    SCOPED_TRACE(f.name);
    const Words words = PlainWords(f.bytes);
    TempFolder folder;
    Harness h;
    LoadThroughDialog(h, folder.Write("bytes.txt", f.bytes));
    ASSERT_TRUE(h.host.errors.empty());
    ASSERT_EQ(DictWords(h.form), words);
    ASSERT_EQ(h.form.dictKeys.size(), words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
      ASSERT_EQ(h.form.dictKeys[i], wordkey::Key(words[i])) << "word " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(LineKernel, LineKernels,
                         testing::Values(LineKernelChoice::automatic, LineKernelChoice::portable,
                                         LineKernelChoice::avx2),
                         [](const auto& info) { return std::string(LineKernelName(info.param)); });

// --- each kernel against the plain reading, line by line --------------------------

std::string Repeat(const std::string& s, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += s;
  return out;
}

// What `kernel` makes of `line`, followed by LF and the readable bytes a
// LineReader leaves after a line, checked against the plain reading: its end,
// and, unless the kernel leaves the line to the text rules (rare), its
// characters, letter bits and first character. Returns whether it was rare.
bool ExpectKernelReadsLine(LineKernelChoice kernel, const std::string& line) {
  const std::string bytes = line + '\n' + std::string(kLineLookAhead, '\xAA');
  LineFacts facts{};
  const std::size_t length =
      KernelLine(kernel, reinterpret_cast<const unsigned char*>(bytes.data()), facts);
  EXPECT_EQ(length, line.size());
  if (facts.rare) return true;
  const std::optional<plain::Chars> chars = plain::FromUtf8(line);
  EXPECT_TRUE(chars.has_value() && plain::Nfc(*chars) == *chars) << "worked out, but not NFC UTF-8";
  if (!chars) return false;
  const wordkey::Key32 letterBits = (wordkey::Key32{1} << wordkey::kLengthShift) - 1;
  EXPECT_EQ(facts.chars, chars->size());
  EXPECT_EQ(facts.letters, plain::KeyOf(*chars) & letterBits);
  EXPECT_EQ(facts.first, chars->empty() ? U'\n' : (*chars)[0]);
  return false;
}

TEST(LineKernel, EveryKernelWorksOutLinesAsThePlainReadingDoes) {
  std::vector<std::string> lines = {
      "", "a", "listen", std::string(31, 'z'), std::string(32, 'q'), std::string(100, 'x')};
  // Every ASCII byte but the line ends, alone and inside a word.
  for (int b = 1; b < 0x80; ++b) {
    if (b == '\n' || b == '\r') continue;
    lines.push_back(std::string(1, char(b)));
    lines.push_back("ab" + std::string(1, char(b)) + "yz");
  }
  lines.push_back(std::string("a\0b", 3));
  // Every two-byte character at the start, inside, and last in the longest
  // line a kernel reads at once (31 bytes), and filling it.
  for (char32_t c = 0x80; c < 0x800; ++c) {
    const std::string u = plain::ToUtf8(plain::Chars(1, c));
    lines.push_back(u + "ab");
    lines.push_back("Zq" + u + "e");
    lines.push_back(std::string(29, 'm') + u);
    lines.push_back("w" + Repeat(u, 15));
  }
  for (LineKernelChoice kernel : RunnableLineKernels()) {
    for (const std::string& line : lines) {
      SCOPED_TRACE(std::string(LineKernelName(kernel)) + ": " + line);
      ExpectKernelReadsLine(kernel, line);
    }
  }
}

TEST(LineKernel, EveryKernelLeavesToTheTextRulesOnlyWhatItMust) {
  struct Row {
    const char* name;
    std::string line;
    bool rare;  // for every kernel
  };
  const Row rows[] = {
      {"ASCII", "listen", false},
      {"Latin-1 and Latin Extended-A", "fa\u00e7ade\u00df\u017c\u00f3\u0142\u0107", false},
      {"Greek with tonos", "\u03ba\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1", false},
      {"Greek chi, whose second byte is that of the ano teleia", "\u03c7\u03c7", false},
      {"Cyrillic", "\u0434\u043e\u0431\u0440\u044b\u0439", false},
      {"Ukrainian ghe with upturn", "\u0491\u0430\u043d\u043e\u043a", false},
      {"Armenian", "\u0561\u057a\u0580\u0565\u056c\u0587", false},
      {"31 bytes of two-byte letters", "a" + Repeat("\u00e9", 15), false},
      {"a three-byte character", "a\u20acb", true},
      {"a four-byte character", "a\U0001F600", true},
      {"a lead byte before the line end", "a\xC3", true},
      {"a stray continuation byte",
       "\xA9"
       "a",
       true},
      {"an overlong form", "a\xC0\xAF", true},
      {"a combining mark, which normal form C joins", "e\u0301t\u00e9", true},
      {"the ano teleia, which normal form C replaces", "a\u0387", true},
      {"a Cyrillic combining titlo", "a\u0483", true},
      {"a Hebrew point", "a\u05b4", true},
  };
  for (LineKernelChoice kernel : RunnableLineKernels()) {
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(LineKernelName(kernel)) + ": " + r.name);
      EXPECT_EQ(ExpectKernelReadsLine(kernel, r.line), r.rare);
    }
  }
}

// --- block edges, with every kernel ----------------------------------------------------

// Files whose lines, line ends and characters fall on the edges of blocks of
// `block` bytes; each is read with that block size and many others, by every
// kernel, and must give the plain reading's words and keys.
TEST(LineKernel, BlockEdgesReadTheSameWithEveryKernel) {
  std::string manyAscii;
  for (int i = 0; i < 40; ++i) manyAscii += "ab" + std::to_string(i) + "\r\n";
  const std::string longest = "a" + Repeat("\u00e9", 15);
  struct Row {
    const char* name;
    std::string bytes;
    std::size_t block;  // the block size that puts the edge where the name says
  };
  const Row rows[] = {
      {"a line that ends exactly at a block's end", "abcdefg\nhij\n", 8},
      {"a line end that begins a block", "abcdefgh\nij\n", 8},
      {"CR LF split over a block edge", "abcdefg\r\nhij\r\n", 8},
      {"CR at a block's end with no LF after it", "abcdefg\rhij\r", 8},
      {"a two-byte character split across blocks", "abcdefg\u00e9\nz\u00e9\n", 8},
      {"a three-byte character at a block's end", "abcde\u20ac\nzz\n", 8},
      {"a three-byte character split across blocks", "abcdef\u20ac\nzz\n", 8},
      {"a four-byte character at a block's end", "abcd\U0001F600\nzz\n", 8},
      {"a four-byte character split across blocks", "abcdef\U0001F600\nzz\n", 8},
      {"bad UTF-8 at a block's end", "abcd\u00e9f\xC3\nzz\n", 8},
      {"a byte-order mark split over reads",
       "\xEF\xBB\xBF"
       "abc\r\n\u00e9t\u00e9\r\n",
       2},
      {"the longest line a kernel reads at once, at a block's edge",
       longest + "\n" + longest + "\n", 32},
      {"one byte longer", longest + "b\n" + longest + "\n", 32},
      {"a line longer than a block", std::string(70, 'r') + "\u00e9\nz\n", 16},
      {"ASCII blocks, then a block past ASCII", manyAscii + "\u00e9t\u00e9\r\n" + manyAscii, 64},
      {"a last line of two-byte characters without a line end", "ab\n\u043c\u0438\u0440", 4},
  };
  TempFolder folder;
  for (const Row& r : rows) {
    const std::string file = folder.Write("edges.txt", r.bytes);
    const plain::Reading plainly = plain::Read(r.bytes);
    Words expected;
    std::vector<wordkey::Key32> keys;
    for (const plain::Word& w : plainly.words) {
      expected.push_back(w.utf8);
      keys.push_back(plain::KeyOf(w.chars));
    }
    for (LineKernelChoice kernel : RunnableLineKernels()) {
      for (std::size_t block :
           {r.block, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{7},
            std::size_t{31}, std::size_t{33}, std::size_t{64}, LineReader::kDefaultBlock}) {
        SCOPED_TRACE(std::string(r.name) + ", " + LineKernelName(kernel) + ", block " +
                     std::to_string(block));
        const ReadInBlocks read(file, block, kernel);
        EXPECT_EQ(read.reader.EightBit(), !plainly.utf8);
        EXPECT_EQ(read.words, expected);
        ASSERT_EQ(read.dictionary.keys.size(), keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
          EXPECT_EQ(read.dictionary.keys[i], keys[i]) << "word " << i;
        }
      }
    }
  }
}

}  // namespace
