#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "lists/DictionaryBuilder.h"
#include "lists/LineReader.h"
#include "lists/WordList.h"
#include "lists/kernels/LineKernelChoice.h"
#include "tests/Loads.h"
#include "tests/Utf8.h"
#include "tests/WordFiles.h"
#include "tests/plain/PlainReading.h"
#include "text/Charset.h"

namespace {

using C = Control;
using Words = std::vector<std::string>;
using Index = std::array<std::int32_t, 27>;

// `utf8` written in the code page iconv calls `codePage`; empty if it cannot be.
std::string Iconv(const std::string& utf8, const char* codePage) {
  iconv_t cd = iconv_open(codePage, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string out(utf8.size() * 2, '\0');
  char* from = const_cast<char*>(utf8.data());
  std::size_t fromLeft = utf8.size();
  char* to = out.data();
  std::size_t toLeft = out.size();
  const bool ok = iconv(cd, &from, &fromLeft, &to, &toLeft) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!ok) return {};
  out.resize(out.size() - toLeft);
  return out;
}

// An index given by its first slots, the rest all `rest`.
Index Slots(std::initializer_list<std::int32_t> first, std::int32_t rest) {
  Index index;
  index.fill(rest);
  std::copy(first.begin(), first.end(), index.begin());
  return index;
}

// The first character of a word.
char32_t FirstLetter(std::string_view word) {
  return word.empty() ? 0
                      : Chars(std::string(word.substr(
                            0, text::CharLength(word.data(), word.data() + word.size()))))[0];
}

// Every word lies in the range of its own first letter, and nothing else does:
// a to z first, then the letters past z in code point order.
void ExpectEveryWordInItsRange(const WordList& words, const Index& index,
                               const std::vector<LetterRange>& wide = {}) {
  ASSERT_EQ(index[0], 0);
  for (int c = 0; c < 26; ++c) {
    ASSERT_LE(index[c], index[c + 1]) << "letter " << char('a' + c);
    for (std::int32_t i = index[c]; i < index[c + 1]; ++i) {
      EXPECT_EQ(words(i)[0], 'a' + c) << "word " << i;
    }
  }
  std::int32_t next = index[26];
  char32_t after = 'z';
  for (const LetterRange& r : wide) {
    EXPECT_GT(r.letter, after);
    after = r.letter;
    ASSERT_EQ(r.first, next);
    ASSERT_LT(r.first, r.end);
    for (std::int32_t i = r.first; i < r.end; ++i) {
      EXPECT_EQ(FirstLetter(words(i)), r.letter) << "word " << i;
    }
    next = r.end;
  }
  EXPECT_EQ(next, words.Count());
}

// The letters past z as a list of (letter, first, end), for comparing.
std::vector<std::tuple<char32_t, std::int32_t, std::int32_t>> Ranges(
    const std::vector<LetterRange>& wide) {
  std::vector<std::tuple<char32_t, std::int32_t, std::int32_t>> out;
  for (const LetterRange& r : wide) out.emplace_back(r.letter, r.first, r.end);
  return out;
}

// The 26 words apple ... zebra, one per letter.
const Words kOnePerLetter = {"apple", "banana", "cherry",  "date", "elder", "fig",   "grape",
                             "hazel", "iris",   "juniper", "kiwi", "lemon", "mango", "nut",
                             "olive", "pear",   "quince",  "rose", "sage",  "thyme", "ugli",
                             "vine",  "walnut", "xigua",   "yam",  "zebra"};

// --- the shapes a word list can have ---------------------------------------------

struct FileCase {
  const char* name;
  std::string bytes;
  Words words;  // as loaded, in order, UTF-8
  Index index;
  std::vector<LetterRange> wide = {};
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FileCase& c, std::ostream* os) {
  *os << c.name;
}

Index OneSlotPerLetter() {
  Index index;
  for (int c = 0; c <= 26; ++c) index[c] = c;
  return index;
}

const FileCase kFiles[] = {
    {"expected_shape_one_word_per_letter", CrLfLines(kOnePerLetter), kOnePerLetter,
     OneSlotPerLetter()},
    {"expected_shape_several_words_per_letter",
     "aa\r\nab\r\nba\r\nbb\r\nbc\r\nca\r\n",
     {"aa", "ab", "ba", "bb", "bc", "ca"},
     Slots({0, 2, 5}, 6)},
    {"letter_missing_gets_an_empty_range",
     "apple\r\navocado\r\nberry\r\ndate\r\n",
     {"apple", "avocado", "berry", "date"},
     Slots({0, 2, 3, 3}, 4)},
    {"first_line_not_a", "berry\r\ncherry\r\n", {"berry", "cherry"}, Slots({0, 0, 1}, 2)},
    {"unsorted_grouped_keeping_file_order",
     "pear\r\napple\r\nplum\r\navocado\r\nbanana\r\n",
     {"apple", "avocado", "banana", "pear", "plum"},
     Slots({0, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, 5)},
    {"letters_grouped_but_z_to_a",
     "zoo\r\nzip\r\nant\r\n",
     {"ant", "zoo", "zip"},
     Slots({0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 3)},
    {"lf_line_ends", "apple\nbanana\n", {"apple", "banana"}, Slots({0, 1}, 2)},
    {"crlf_no_final_line_end", "apple\r\nbanana", {"apple", "banana"}, Slots({0, 1}, 2)},
    {"lf_no_final_line_end", "apple\nbanana", {"apple", "banana"}, Slots({0, 1}, 2)},
    {"cr_line_ends", "apple\rbanana\r", {"apple", "banana"}, Slots({0, 1}, 2)},
    {"mixed_line_ends",
     "apple\r\nbanana\ncherry\rdate",
     {"apple", "banana", "cherry", "date"},
     Slots({0, 1, 2, 3}, 4)},
    {"blank_lines_and_capitals_skipped",
     "\r\napple\r\n\r\n\nBanana\r\nbanana\r\n'tis\r\n{brace\r\n caf\r\n\u00c9clair\r\n\r\n",
     {"apple", "banana"},
     Slots({0, 1}, 2)},
    // Latin-1 bytes are not UTF-8: the file is 8-bit text, and its accented
    // letters, at the start of a line too, are letters like any other.
    {"apostrophes_and_8bit_letters",
     "caf\xe9\r\ndon't\r\n\xe9"
     "clair\r\nna\xefve\r\n\xc9t\xe9\r\n",
     {"caf\u00e9", "don't", "na\u00efve", "\u00e9clair"},
     Slots({0, 0, 0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, 3),
     {{U'\u00e9', 3, 4}}},
    // Read one byte at a time too: the mark is dropped however it arrives.
    {"byte_order_mark",
     "\xef\xbb\xbf"
     "ab\r\n0",
     {"ab"},
     Slots({0, 1}, 1)},
    {"empty_file", "", {}, Slots({}, 0)},
    {"only_blank_lines", "\r\n\r\n\n\r", {}, Slots({}, 0)},
};

// Loads `bytes` as a word file through the Load Dictionary command with each
// line kernel this CPU runs, in a window of its own each time, and checks it
// with `check`.
template <typename Check>
void LoadWithEveryKernel(const std::string& bytes, Check check) {
  TempFolder folder;
  const std::string file = folder.Write("words.txt", bytes);
  for (LineKernelChoice kernel : RunnableLineKernels()) {
    SCOPED_TRACE(LineKernelName(kernel));
    const KernelFor chosen(kernel);
    Harness h;
    LoadThroughDialog(h, file);
    check(h);
  }
}

class FileShapes : public testing::TestWithParam<FileCase> {};

TEST_P(FileShapes, LoadsGroupsAndIndexes) {
  const FileCase& c = GetParam();
  LoadWithEveryKernel(c.bytes, [&](Harness& h) {
    EXPECT_TRUE(h.host.errors.empty());
    EXPECT_EQ(DictWords(h.form), c.words);
    EXPECT_EQ(h.form.lngIndex, c.index);
    EXPECT_EQ(h.form.lngDictWords, static_cast<std::int32_t>(c.words.size()));
    EXPECT_EQ(h.Show(C::lblNumDictWords), std::to_string(c.words.size()));
    EXPECT_EQ(Ranges(h.form.wideIndex), Ranges(c.wide));
    ExpectEveryWordInItsRange(h.form.strDict, h.form.lngIndex, h.form.wideIndex);
  });
}

TEST_P(FileShapes, ReadsTheSameWhateverTheBlockSize) {
  // Small blocks put line ends, CR LF pairs and whole words across block edges.
  const FileCase& c = GetParam();
  TempFolder folder;
  const std::string file = folder.Write("words.txt", c.bytes);
  for (LineKernelChoice kernel : RunnableLineKernels()) {
    for (std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}}) {
      SCOPED_TRACE(std::string(LineKernelName(kernel)) + ", block " + std::to_string(block));
      const ReadInBlocks read(file, block, kernel);
      EXPECT_EQ(read.words, c.words);
      EXPECT_EQ(read.dictionary.index, c.index);
      EXPECT_EQ(Ranges(read.dictionary.wide), Ranges(c.wide));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Dictionary, FileShapes, testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// Caps the address space just above what the characters and offsets of a
// 400 MB file take, so a reserve for such a file is granted only in part: the
// keys get no room up front and must grow as words come. Ends the process:
// 0 when every word is held right. Not run under AddressSanitizer (below).
[[noreturn, maybe_unused]] void BuildUnderAddressCap() {
  long pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  constexpr rlim_t kFile = rlim_t{400} << 20;
  // The characters take the file's size, the ends a word every eight bytes,
  // four bytes each (WordStore::Reserve); the keys as much again do not fit.
  const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) +
                       kFile + kFile / 2 + (rlim_t{150} << 20);
  const rlimit cap{limit, limit};
  if (pages == 0 || setrlimit(RLIMIT_AS, &cap) != 0) std::_Exit(2);
  DictionaryBuilder builder;
  builder.Reserve(kFile);
  for (int i = 0; i < 100000; ++i) builder.Add(i % 2 == 0 ? "apple" : "banana");
  Dictionary d = builder.Finish();
  const bool right = d.words.Count() == 100000 && d.index[1] == 50000 &&
                     d.words(99999) == "banana" && d.keys[99999] == wordkey::Key("banana");
  std::_Exit(right ? 0 : 3);
}

// In a child process, which the cap would otherwise hamper.
TEST(DictionaryDeathTest, ReserveGrantedInPartStillHoldsEveryWord) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs far more address space than the cap leaves";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(BuildUnderAddressCap(), testing::ExitedWithCode(0), "");
#endif
}

TEST(Dictionary, LinesSplitAcrossBlockEdges) {
  const std::string longWord(1000, 'q');
  struct Row {
    const char* name;
    std::string bytes;
    Words lines;
  };
  const Row rows[] = {
      {"crlf is one line end", "a\r\nbc\r\n\r\nd", {"a", "bc", "", "d"}},
      {"cr alone and lf alone", "a\rbc\n\nd\r", {"a", "bc", "", "d"}},
      {"line longer than a block", "a\r\n" + longWord + "\r\nz", {"a", longWord, "z"}},
  };
  TempFolder folder;
  for (const Row& r : rows) {
    const std::string file = folder.Write("lines.txt", r.bytes);
    for (std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{16},
                              LineReader::kDefaultBlock}) {
      SCOPED_TRACE(std::string(r.name) + ", block " + std::to_string(block));
      LineReader reader(block);
      ASSERT_EQ(reader.Open(file), "");
      std::string_view line;
      Words lines;
      while (reader.Next(line)) lines.emplace_back(line);
      EXPECT_EQ(lines, r.lines);
      EXPECT_FALSE(reader.Next(line));  // and it stays at the end
    }
  }
}

// --- lists in every alphabet and encoding ----------------------------------------

// What a list of each language and encoding loads, and what a search finds in
// it: the words in the order the search visits them, then the found words.
struct LanguageCase {
  const char* name;
  std::string bytes;
  Words words;                 // as loaded, UTF-8
  std::vector<char32_t> past;  // the letters past z that begin words
  const char* input;
  bool shorter;
  Words found;
};

void PrintTo(const LanguageCase& c, std::ostream* os) {
  *os << c.name;
}

const LanguageCase kLanguages[] = {
    // Sorted as a Spanish list is (ñ after n, á with a): the letters past z go
    // after z, each in file order.
    {"spanish",
     "a\r\n\u00e1rbol\r\nano\r\na\u00f1o\r\nnino\r\nni\u00f1o\r\n\u00f1and\u00fa\r\n"
     "o\u00f1a\r\n",
     {"a", "ano", "a\u00f1o", "nino", "ni\u00f1o", "o\u00f1a", "\u00e1rbol", "\u00f1and\u00fa"},
     {U'\u00e1', U'\u00f1'},
     "a\u00f1o",
     false,
     {"a\u00f1o", "o\u00f1a"}},
    {"french",
     "\u00e9t\u00e9\r\n\u00e9crire\r\n\u00catre\r\nt\u00e9nor\r\ntenor\r\nnoter\r\n",
     {"noter", "t\u00e9nor", "tenor", "\u00e9t\u00e9", "\u00e9crire"},
     {U'\u00e9'},
     "noter",
     false,
     {"noter", "tenor"}},
    {"german, LF",
     "\u00c4pfel\nrübe\n\u00fcber\n\u00e4pfel\nstra\u00dfe\n",
     {"rübe", "stra\u00dfe", "\u00e4pfel", "\u00fcber"},
     {U'\u00e4', U'\u00fc'},
     "\u00fcber",
     false,
     {"rübe", "\u00fcber"}},
    {"russian",
     "\u041c\u0438\u0440\r\n\u043c\u0438\u0440\r\n\u0440\u0438\u043c\r\n"
     "\u043c\u0438\u0440\u044b\r\n",
     {"\u043c\u0438\u0440", "\u043c\u0438\u0440\u044b", "\u0440\u0438\u043c"},
     {U'\u043c', U'\u0440'},
     "\u043c\u0438\u0440",
     true,
     {"\u043c\u0438\u0440", "\u0440\u0438\u043c"}},
    {"greek",
     "\u03b1\u03b2\r\n\u0391\u03b8\u03b7\u03bd\u03b1\r\n\u03b2\u03b1\r\n\u03c3\u03bf\u03c6\u03af"
     "\u03b1\r\n",
     {"\u03b1\u03b2", "\u03b2\u03b1", "\u03c3\u03bf\u03c6\u03af\u03b1"},
     {U'\u03b1', U'\u03b2', U'\u03c3'},
     "\u03b2\u03b1",
     false,
     {"\u03b1\u03b2", "\u03b2\u03b1"}},
    // The byte-order mark is dropped, so the first word is a word.
    {"byte-order mark",
     "\xef\xbb\xbf"
     "apple\r\n\u00e9t\u00e9\r\n",
     {"apple", "\u00e9t\u00e9"},
     {U'\u00e9'},
     "apple",
     false,
     {"apple"}},
    // Decomposed letters (a base and a combining mark) are kept composed, so
    // the list finds what its composed copy finds.
    {"decomposed (NFD)",
     "e\u0301te\u0301\r\nn\u0303o\r\na\u0303o\r\nt\u00e9nor\r\n",
     {"t\u00e9nor", "\u00e3o", "\u00e9t\u00e9", "\u00f1o"},
     {U'\u00e3', U'\u00e9', U'\u00f1'},
     "\u00e9t\u00e9",
     false,
     {"\u00e9t\u00e9"}},
    // Characters that normal form C replaces though nothing joins them:
    // U+1F71 (alpha with oxia) becomes U+03AC, U+212B (Angstrom sign) Å.
    {"characters normal form C replaces",
     "\u1f71\r\na\u212b\r\n",
     {"a\u00c5", "\u03ac"},
     {U'\u03ac'},
     "\u03ac",
     false,
     {"\u03ac"}},
    // Scripts without case: their letters are no capitals, so a line that
    // starts with one is a word (final mem, ם, is a letter of its own).
    {"Hebrew",
     "\u05e9\u05dc\u05d5\u05dd\n\u05dc\u05e9\u05d5\u05dd\n\u05de\u05dc\u05d5\u05e9\n\u05e9\u05dc"
     "\u05dd\n",
     {"\u05dc\u05e9\u05d5\u05dd", "\u05de\u05dc\u05d5\u05e9", "\u05e9\u05dc\u05d5\u05dd",
      "\u05e9\u05dc\u05dd"},
     {U'\u05dc', U'\u05de', U'\u05e9'},
     "\u05e9\u05dc\u05d5\u05dd",
     false,
     {"\u05dc\u05e9\u05d5\u05dd", "\u05e9\u05dc\u05d5\u05dd"}},
    {"Arabic",
     "\u0633\u0644\u0627\u0645\n\u0645\u0627\u0644\u0633\n\u0643\u062a\u0627\u0628\n",
     {"\u0633\u0644\u0627\u0645", "\u0643\u062a\u0627\u0628", "\u0645\u0627\u0644\u0633"},
     {U'\u0633', U'\u0643', U'\u0645'},
     "\u0633\u0644\u0627\u0645",
     false,
     {"\u0633\u0644\u0627\u0645", "\u0645\u0627\u0644\u0633"}},
    // Devanagari with a vowel sign (ा, a combining mark inside the word).
    {"Devanagari",
     "\u0915\u092e\u0932\n\u092e\u0932\u0915\n\u0915\u093e\u092e\n",
     {"\u0915\u092e\u0932", "\u0915\u093e\u092e", "\u092e\u0932\u0915"},
     {U'\u0915', U'\u092e'},
     "\u0915\u092e\u0932",
     true,
     {"\u0915\u092e\u0932", "\u092e\u0932\u0915"}},
    {"Thai",
     "\u0e04\u0e27\u0e32\u0e21\n\u0e21\u0e27\u0e32\u0e04\n\u0e01\u0e02\u0e04\n",
     {"\u0e01\u0e02\u0e04", "\u0e04\u0e27\u0e32\u0e21", "\u0e21\u0e27\u0e32\u0e04"},
     {U'\u0e01', U'\u0e04', U'\u0e21'},
     "\u0e04\u0e27\u0e32\u0e21",
     false,
     {"\u0e04\u0e27\u0e32\u0e21", "\u0e21\u0e27\u0e32\u0e04"}},
    {"Hangul and kana",
     "\uc0ac\ub791\n\ub791\uc0ac\n\u304b\u306a\n",
     {"\u304b\u306a", "\ub791\uc0ac", "\uc0ac\ub791"},
     {U'\u304b', U'\ub791', U'\uc0ac'},
     "\uc0ac\ub791",
     false,
     {"\ub791\uc0ac", "\uc0ac\ub791"}},
    // Latin-1: each byte one character.
    {"8-bit Latin-1",
     "a\xf1o\r\n\xe9t\xe9\r\nna\xefve\r\n\xc9t\xe9\r\n",
     {"a\u00f1o", "na\u00efve", "\u00e9t\u00e9"},
     {U'\u00e9'},
     "a\u00f1o",
     false,
     {"a\u00f1o"}},
    // Windows-1252 where it assigns a character (œ, š, €), Latin-1 where not (81).
    {"8-bit Windows-1252",
     "\x9c"
     "uvre\r\n\x9a"
     "a\r\nc\x9c"
     "ur\r\nx\x80\x81\r\n",
     {"c\u0153ur", "x\u20ac\u0081", "\u0153uvre", "\u0161a"},
     {U'\u0153', U'\u0161'},
     "\u0153",
     true,
     {}},
    // One line that is not UTF-8 makes the whole file 8-bit, the lines before
    // it too: caf\xc3\xa9 is then "cafÃ©".
    {"one Latin-1 line makes every line 8-bit",
     "caf\xc3\xa9\r\nna\xefve\r\n",
     {"caf\u00c3\u00a9", "na\u00efve"},
     {},
     "naive",
     false,
     {}},
    // NUL and other control characters inside a word are characters like any other.
    {"control characters inside words",
     std::string("a\0b\r\nc\x01\x7f"
                 "d\r\n",
                 11),
     {std::string("a\0b", 3),
      "c\x01\x7f"
      "d"},
     {},
     "ab",
     false,
     {}},
};

// Bad UTF-8 of every kind, each inside an otherwise UTF-8 list: the file is
// read as 8-bit text, and no line is lost.
const struct {
  const char* name;
  std::string bad;
} kBadSequences[] = {
    {"stray continuation byte", "\x80"},          {"overlong form of /", "\xc0\xaf"},
    {"overlong three-byte form", "\xe0\x80\xaf"}, {"encoded surrogate", "\xed\xa0\x80"},
    {"past U+10FFFF", "\xf4\x90\x80\x80"},        {"lead byte F5", "\xf5\x80\x80\x80"},
    {"sequence cut by the line end", "\xe2\x82"},
};

class Languages : public testing::TestWithParam<LanguageCase> {};

TEST_P(Languages, LoadsGroupsAndFinds) {
  const LanguageCase& c = GetParam();
  LoadWithEveryKernel(c.bytes, [&](Harness& h) {
    ASSERT_TRUE(h.host.errors.empty());
    EXPECT_EQ(DictWords(h.form), c.words);
    EXPECT_EQ(h.Show(C::lblNumDictWords), std::to_string(c.words.size()));
    std::vector<char32_t> past;
    for (const LetterRange& r : h.form.wideIndex) past.push_back(r.letter);
    EXPECT_EQ(past, c.past);
    ExpectEveryWordInItsRange(h.form.strDict, h.form.lngIndex, h.form.wideIndex);

    h.SetCheck(C::chkSpell, true);
    h.SetCheck(C::chkShort, c.shorter);
    h.Find(c.input);
    EXPECT_EQ(h.Found(), c.found);
  });
}

INSTANTIATE_TEST_SUITE_P(Dictionary, Languages, testing::ValuesIn(kLanguages),
                         [](const auto& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p != '\0'; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

TEST(Dictionary, BadUtf8MakesTheFile8BitAndLosesNoLine) {
  for (const auto& b : kBadSequences) {
    for (bool last : {false, true}) {
      SCOPED_TRACE(std::string(b.name) + (last ? ", at the end of the file" : ""));
      const std::string good = "\u00e9t\u00e9\r\n";  // é as UTF-8: C3 A9
      const std::string bytes =
          "apple\r\n" + good + (last ? "zz" + b.bad : "zz" + b.bad + "\r\nzebra\r\n");
      for (LineKernelChoice kernel : RunnableLineKernels()) {
        for (std::size_t block : {std::size_t{1}, std::size_t{3}, LineReader::kDefaultBlock}) {
          SCOPED_TRACE(std::string(LineKernelName(kernel)) + ", block " + std::to_string(block));
          TempFolder folder;
          const ReadInBlocks read(folder.Write("bad.txt", bytes), block, kernel);
          EXPECT_TRUE(read.reader.EightBit());
          // As 8-bit text: every byte a character of its own, in the code
          // page the file was judged to be in. "Ã©tÃ©" (é read as 8-bit
          // text) starts with a capital, so that line is no word.
          const std::optional<text::Charset> charset = text::Charset::Named(read.reader.CodePage());
          ASSERT_TRUE(charset.has_value()) << read.reader.CodePage();
          Words expected = {"apple", "zz" + charset->ToUtf8(b.bad)};
          if (!last) expected.push_back("zebra");
          EXPECT_EQ(read.words, expected);
        }
      }
    }
  }
}

// What a line must start with to be a word: a letter that is no capital.
TEST(Dictionary, WordRuleKeepsEveryLetterThatIsNoCapital) {
  const struct {
    const char* name;
    const char* line;
    bool word;
  } rows[] = {
      {"lower-case Latin", "word", true},
      {"lower-case Greek", "\u03bb\u03cc\u03b3\u03bf\u03c2", true},
      {"lower-case Cyrillic", "\u043c\u0438\u0440", true},
      {"Hebrew", "\u05e9\u05dc\u05d5\u05dd", true},
      {"Arabic", "\u0633\u0644\u0627\u0645", true},
      {"Devanagari", "\u0915\u092e\u0932", true},
      {"Thai", "\u0e04\u0e27\u0e32\u0e21", true},
      {"Hangul", "\uc0ac\ub791", true},
      {"kana", "\u304b\u306a", true},
      {"Han", "\u5b57", true},
      {"a modifier letter (Hawaiian okina)", "\u02bb\u0101ina", true},
      {"a capital", "Word", false},
      {"a Cyrillic capital", "\u041c\u0438\u0440", false},
      {"a title-case letter (Dz)", "\u01c5ungla", false},
      {"a digit", "4ever", false},
      {"a combining mark", "\u0301word", false},
      {"a Devanagari vowel sign", "\u093e\u092e", false},
      {"punctuation", "-word", false},
      {"blank", "", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    DictionaryBuilder builder;
    EXPECT_EQ(builder.Add(r.line),
              r.word ? DictionaryBuilder::Added::word : DictionaryBuilder::Added::notAWord);
  }
}

// A list that is not UTF-8 is read in its own code page, judged from its
// bytes, and the footer names it.
TEST(Dictionary, EightBitListsReadInTheirOwnCodePage) {
  const std::vector<std::string> russian = {"\u043c\u0438\u0440",
                                            "\u0440\u0438\u043c",
                                            "\u043c\u0438\u0440\u043e",
                                            "\u0448\u043a\u043e\u043b\u0430",
                                            "\u0432\u043e\u0434\u0430",
                                            "\u0437\u0435\u043c\u043b\u044f",
                                            "\u043a\u043d\u0438\u0433\u0430",
                                            "\u043e\u043a\u043d\u043e",
                                            "\u0433\u043e\u0440\u043e\u0434",
                                            "\u0440\u044b\u0431\u0430"};
  const struct {
    const char* name;
    const char* written;  // iconv's name for the code page the file is in
    const char* readAs;   // the name the footer gives
    std::vector<std::string> words;
  } rows[] = {
      {"Russian, Windows-1251", "CP1251", "windows-1251", russian},
      {"Russian, KOI8-R", "KOI8-R", "KOI8-R", russian},
      {"Greek, Windows-1253",
       "CP1253",
       "windows-1253",
       {"\u03b1\u03bb\u03c6\u03b1", "\u03b2\u03b9\u03b2\u03bb\u03af\u03bf",
        "\u03b3\u03ac\u03c4\u03b1", "\u03b4\u03c1\u03cc\u03bc\u03bf\u03c2", "\u03b6\u03c9\u03ae",
        "\u03ae\u03bb\u03b9\u03bf\u03c2", "\u03b8\u03ac\u03bb\u03b1\u03c3\u03c3\u03b1",
        "\u03bb\u03cc\u03b3\u03bf\u03c2", "\u03bd\u03b5\u03c1\u03cc", "\u03be\u03cd\u03bb\u03bf"}},
      {"Polish, Windows-1250",
       "CP1250",
       "windows-1250",
       {"\u017adzi\u0119cio\u0142", "\u0142\u00f3d\u017a", "\u015bwiat", "\u017c\u00f3\u0142w",
        "\u0107ma", "g\u0119\u015b", "\u015blub", "pi\u0119\u0107", "m\u0105ka", "j\u0119zyk",
        "zaj\u0105c"}},
      {"Hebrew, Windows-1255",
       "CP1255",
       "windows-1255",
       {"\u05e9\u05dc\u05d5\u05dd", "\u05e1\u05e4\u05e8", "\u05d1\u05d9\u05ea",
        "\u05d9\u05dc\u05d3", "\u05de\u05d9\u05dd", "\u05d0\u05d5\u05e8", "\u05dc\u05d7\u05dd",
        "\u05e2\u05e5", "\u05d0\u05e8\u05e5", "\u05e9\u05de\u05e9"}},
      {"Arabic, Windows-1256",
       "CP1256",
       "windows-1256",
       {"\u0633\u0644\u0627\u0645", "\u0643\u062a\u0627\u0628", "\u0628\u064a\u062a",
        "\u0648\u0644\u062f", "\u0645\u0627\u0621", "\u0646\u0648\u0631", "\u062e\u0628\u0632",
        "\u0634\u062c\u0631\u0629", "\u0634\u0645\u0633"}},
      {"Thai, Windows-874",
       "CP874",
       "windows-874",
       {"\u0e04\u0e27\u0e32\u0e21", "\u0e1a\u0e49\u0e32\u0e19", "\u0e19\u0e49\u0e33",
        "\u0e44\u0e1f", "\u0e41\u0e21\u0e27", "\u0e2b\u0e21\u0e32", "\u0e23\u0e16", "\u0e15\u0e32",
        "\u0e1b\u0e25\u0e32", "\u0e0a\u0e49\u0e32\u0e07"}},
      {"French and German, Windows-1252",
       "CP1252",
       "windows-1252",
       {"ann\u00e9e", "\u00e9t\u00e9", "na\u00efve", "\u0153uvre", "fa\u00e7ade", "\u00fcber",
        "stra\u00dfe", "gar\u00e7on", "cr\u00e8me", "m\u00e4dchen"}},
      // Nothing tells Windows-1250 from 1252 here: the default stays.
      {"two words either way", "CP1252", "windows-1252", {"a\u00f1o", "\u00e9t\u00e9"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::string utf8;
    for (const std::string& w : r.words) utf8 += w + "\r\n";
    const std::string bytes = Iconv(utf8, r.written);
    ASSERT_FALSE(bytes.empty());
    std::vector<std::string> expected = r.words;
    std::sort(expected.begin(), expected.end());
    LoadWithEveryKernel(bytes, [&](Harness& h) {
      std::vector<std::string> words = DictWords(h.form);
      std::sort(words.begin(), words.end());
      EXPECT_EQ(words, expected);
      EXPECT_EQ(h.Show(C::Label8),
                std::to_string(r.words.size()) + " words from words.txt, read as " + r.readAs);
    });
  }
}

// --- the load as the window shows it ----------------------------------------------

// n words, grouped by first letter in alphabetical order, `perLetter` to a letter.
std::string GeneratedList(int n, int perLetter) {
  std::string bytes;
  for (int i = 0; i < n; ++i) {
    bytes += char('a' + (i / perLetter) % 26);
    bytes += std::to_string(100000 + i);
    bytes += "\r\n";
  }
  return bytes;
}

TEST(Dictionary, CountShownEveryHundredWordsThenAtTheEnd) {
  TempFolder folder;
  Harness h;
  struct Seen {
    std::string count;
    bool busy, find, load, save, spell, shorter, stop, reset;
  };
  std::vector<Seen> seen;
  h.host.EveryPump([&](MemoryHost& m) {
    seen.push_back({m.Text(C::lblNumDictWords), m.Busy(), m.Enabled(C::btnFind),
                    m.Enabled(C::btnLoadDict), m.Enabled(C::btnSaveOutput), m.Enabled(C::chkSpell),
                    m.Enabled(C::chkShort), m.Enabled(C::btnStop), m.Enabled(C::btnReset)});
  });
  // Lines that are not words are not counted.
  LoadThroughDialog(h, folder.Write("250.txt", "\r\nApple\r\n" + GeneratedList(250, 10)));

  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].count, "100");
  EXPECT_EQ(seen[1].count, "200");
  EXPECT_EQ(seen[2].count, "250");
  for (const Seen& s : seen) {
    EXPECT_TRUE(s.busy);
    EXPECT_FALSE(s.find || s.load || s.save);
    EXPECT_TRUE(s.spell && s.shorter && s.stop && s.reset);
  }
  EXPECT_EQ(h.form.lngDictWords, 250);
  EXPECT_EQ(h.Show(C::lblNumDictWords), "250");
  EXPECT_FALSE(h.host.Busy());
  for (C c : {C::btnFind, C::btnLoadDict, C::btnSaveOutput}) EXPECT_TRUE(h.host.Enabled(c));
  EXPECT_TRUE(h.form.blnRunning);  // set by the load, and nothing cleared it
}

TEST(Dictionary, StopOrResetEndsTheLoadWithTheWordsSoFar) {
  struct Row {
    const char* name;
    C button;
    std::uint64_t pump;
    std::int32_t words;
  };
  for (const Row& r : {Row{"stop at the first count", C::btnStop, 1, 100},
                       Row{"stop at the third count", C::btnStop, 3, 300},
                       Row{"reset at the second count", C::btnReset, 2, 200}}) {
    SCOPED_TRACE(r.name);
    TempFolder folder;
    Harness h;
    h.host.UserEdit(C::txtOutput, "earlier output");
    h.host.At(r.pump, [&r](MemoryHost& m) { m.UserClick(r.button); });
    LoadThroughDialog(h, folder.Write("long.txt", GeneratedList(1040, 40)));

    EXPECT_EQ(h.form.lngDictWords, r.words);
    EXPECT_EQ(h.Show(C::lblNumDictWords), std::to_string(r.words));
    EXPECT_EQ(h.form.strDict.Count(), r.words);
    // The letters the load never reached have empty ranges at the end.
    const std::int32_t reached = (r.words + 39) / 40;
    for (int c = reached; c <= 26; ++c) EXPECT_EQ(h.form.lngIndex[c], r.words) << c;
    ExpectEveryWordInItsRange(h.form.strDict, h.form.lngIndex);
    EXPECT_FALSE(h.host.Busy());
    for (C c : {C::btnFind, C::btnLoadDict, C::btnSaveOutput}) EXPECT_TRUE(h.host.Enabled(c));
    EXPECT_EQ(h.Show(C::txtOutput), r.button == C::btnReset ? "" : "earlier output");

    // The words read so far are searched; the letters never reached give nothing.
    h.SetCheck(C::chkSpell, true);
    h.Find("a100000");
    EXPECT_EQ(h.form.lngFound, 40);
    h.Find("z100000");
    EXPECT_EQ(h.form.lngFound, 0);
    EXPECT_EQ(h.Show(C::lblComplete), "100%");
  }
}

TEST(Dictionary, CancelledDialogLeavesTheDictionary) {
  TempFolder folder;
  Harness h;
  LoadThroughDialog(h, folder.Write("words.txt", CrLfLines(kOnePerLetter)));
  const std::uint64_t pumps = h.host.PumpCalls();
  h.Click(C::btnLoadDict);  // the dialog answers with no name

  EXPECT_EQ(DictWords(h.form), kOnePerLetter);
  EXPECT_EQ(h.form.lngIndex, OneSlotPerLetter());
  EXPECT_EQ(h.host.PumpCalls(), pumps);
  EXPECT_TRUE(h.host.errors.empty());
}

TEST(Dictionary, NewLoadReplacesTheWholeDictionary) {
  TempFolder folder;
  Harness h;
  LoadThroughDialog(h, folder.Write("first.txt", CrLfLines(kOnePerLetter)));
  LoadThroughDialog(h, folder.Write("second.txt", "bee\r\nbat\r\n"));
  EXPECT_EQ(DictWords(h.form), (Words{"bee", "bat"}));
  EXPECT_EQ(h.form.lngIndex, Slots({0, 0}, 2));
  EXPECT_EQ(h.form.lngDictWords, 2);
  EXPECT_EQ(h.Show(C::lblNumDictWords), "2");
}

TEST(Dictionary, FileThatCannotBeReadKeepsTheDictionaryInUse) {
  TempFolder folder;
  const std::string fifo = folder.Path("pipe.txt");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Row {
    const char* name;
    std::string file;
    const char* reason;
  };
  const Row rows[] = {
      {"missing file", folder.Path("missing.txt"), "No such file or directory"},
      {"folder", folder.Path(""), "Is a directory"},
      {"pipe", fifo, "not a regular file"},
      // Opens as a regular file, and the first read fails.
      {"read error", "/proc/self/mem", "Input/output error"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Harness h;
    LoadThroughDialog(h, folder.Write("words.txt", CrLfLines(kOnePerLetter)));
    LoadThroughDialog(h, r.file);

    ASSERT_EQ(h.host.errors.size(), 1u);
    EXPECT_NE(h.host.errors[0].find("\"" + r.file + "\""), std::string::npos) << h.host.errors[0];
    EXPECT_NE(h.host.errors[0].find(r.reason), std::string::npos) << h.host.errors[0];
    EXPECT_EQ(DictWords(h.form), kOnePerLetter);
    EXPECT_EQ(h.form.lngIndex, OneSlotPerLetter());
    EXPECT_EQ(h.form.lngDictWords, 26);
    EXPECT_EQ(h.Show(C::lblNumDictWords), "26");
    EXPECT_FALSE(h.host.Busy());
    for (C c : {C::btnFind, C::btnLoadDict, C::btnSaveOutput}) EXPECT_TRUE(h.host.Enabled(c));

    h.SetCheck(C::chkSpell, true);
    h.Find("lemon");  // the earlier list is still searched
    EXPECT_EQ(h.Found(), (Words{"lemon"}));
  }
}

TEST(Dictionary, CloseDuringLoadEndsTheProgram) {
  TempFolder folder;
  Harness h;
  h.host.At(2, [](MemoryHost& m) { m.UserClose(); });
  h.host.openAnswers.push_back(folder.Write("long.txt", GeneratedList(1000, 40)));
  EXPECT_THROW(h.Click(C::btnLoadDict), ProgramEnded);
  EXPECT_TRUE(h.host.ended);
  EXPECT_TRUE(h.form.strDict.Empty());
}

TEST(Dictionary, WindowIsServedWhileAnUnsortedListIsGrouped) {
  // 1,000 words: the reading pumps 10 times, then once more at the end; only
  // grouping an unsorted list pumps after that.
  std::vector<std::string> words;
  for (int i = 0; i < 1000; ++i) words.push_back(std::string(1, 'a' + (i * 7) % 26) + "x");
  struct Row {
    const char* name;
    bool sorted;
    bool servedWhileGrouping;
  };
  for (Row r : {Row{"grouped", true, false}, Row{"unsorted", false, true}}) {
    SCOPED_TRACE(r.name);
    std::vector<std::string> lines = words;
    if (r.sorted) std::sort(lines.begin(), lines.end());
    TempFolder folder;
    Harness h;
    bool served = false;
    h.host.At(12, [&](MemoryHost&) { served = true; });
    LoadThroughDialog(h, folder.Write("list.txt", CrLfLines(lines)));
    EXPECT_EQ(served, r.servedWhileGrouping);
    EXPECT_EQ(h.form.lngDictWords, 1000);
  }
}

// Lists long enough that their buffers span several 2 MB pages, which the load
// faults in ahead of its writing and grouping spreads over its counting pass:
// every word and key still comes out as the file has it.
TEST(Dictionary, ListsOfManyPagesLoadWhole) {
  constexpr int kWords = 1200000;
  for (bool sorted : {true, false}) {
    SCOPED_TRACE(sorted ? "grouped" : "unsorted");
    std::vector<std::string> lines;
    lines.reserve(kWords);
    std::uint32_t random = 12345;
    for (int i = 0; i < kWords; ++i) {
      std::string w(1, static_cast<char>('a' + (sorted ? i / (kWords / 26 + 1) : (i * 7) % 26)));
      random = random * 1103515245u + 12345u;
      const int length = 1 + static_cast<int>(random >> 16) % 14;
      for (int k = 1; k < length; ++k) {
        random = random * 1103515245u + 12345u;
        const unsigned r = (random >> 16) % 60;
        w += r < 52 ? static_cast<char>((r < 26 ? 'a' : 'A') + r % 26)
                    : static_cast<char>('0' + r - 52);
      }
      lines.push_back(w);
    }
    std::vector<std::string> words = lines;
    std::stable_sort(words.begin(), words.end(),
                     [](const std::string& x, const std::string& y) { return x[0] < y[0]; });
    TempFolder folder;
    Harness h;
    LoadThroughDialog(h, folder.Write("many.txt", CrLfLines(lines)));
    ASSERT_TRUE(h.host.errors.empty());
    ASSERT_EQ(h.form.lngDictWords, kWords);
    ASSERT_EQ(h.form.dictKeys.size(), words.size());
    for (std::int32_t i = 0; i < kWords; ++i) {
      const auto at = static_cast<std::size_t>(i);
      ASSERT_EQ(h.form.strDict(i), words[at]) << "word " << i;
      ASSERT_EQ(h.form.dictKeys[at], wordkey::Key(words[at])) << "word " << i;
    }
    ExpectEveryWordInItsRange(h.form.strDict, h.form.lngIndex);
  }
}

// A list of one-letter words has a word every two bytes, four times the room
// a load reserves up front: the ends and keys must grow as words come, with
// every kernel.
TEST(Dictionary, ListOfOneLetterWordsOutgrowsItsReservedRoom) {
  constexpr int kWords = 1500000;
  std::string bytes;
  bytes.reserve(2 * kWords);
  for (int i = 0; i < kWords; ++i) {
    bytes += static_cast<char>('a' + i * 26 / kWords);
    bytes += '\n';
  }
  TempFolder folder;
  const std::string file = folder.Write("short.txt", bytes);
  for (LineKernelChoice kernel : RunnableLineKernels()) {
    SCOPED_TRACE(LineKernelName(kernel));
    const ReadInBlocks read(file, LineReader::kDefaultBlock, kernel);
    ASSERT_EQ(read.words.size(), static_cast<std::size_t>(kWords));
    ASSERT_EQ(read.dictionary.keys.size(), static_cast<std::size_t>(kWords));
    for (int i = 0; i < kWords; i += 999) {
      const auto at = static_cast<std::size_t>(i);
      ASSERT_EQ(read.words[at], std::string(1, static_cast<char>('a' + i * 26 / kWords)));
      ASSERT_EQ(read.dictionary.keys[at], wordkey::Key(read.words[at])) << "word " << i;
    }
    EXPECT_EQ(read.dictionary.index[26], kWords);
  }
}

// --- the word array ----------------------------------------------------------------

TEST(WordList, NumbersFromZeroAndGrows) {
  WordList list;
  list.Reserve(2, 4);
  const std::vector<std::string> words = {"a", "", "bcd", std::string(5000, 'e'), "\xe9t\xe9"};
  for (int round = 0; round < 200; ++round) {
    for (const std::string& w : words) list.Add(w);
  }
  ASSERT_EQ(list.Count(), 1000);
  for (std::int32_t i = 0; i < 1000; ++i) EXPECT_EQ(list(i), words[i % 5]);
  list.ShrinkToFit();
  EXPECT_EQ(list(999), words[4]);
  list.Release();
  EXPECT_TRUE(list.Empty());
  list.Add("again");
  EXPECT_EQ(list(0), "again");
}

// --- real word lists --------------------------------------------------------------

std::vector<std::string> FileLines(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Dictionary, BundledEnglishListHasTheExactFormat) {
  const std::string file = TARNWICK_WORDLIST;
  if (!std::ifstream(file)) GTEST_SKIP() << file << " was not made";
  const std::vector<std::string> lines = FileLines(file);
  Harness h;
  LoadThroughDialog(h, file);

  ASSERT_TRUE(h.host.errors.empty());
  EXPECT_GT(h.form.lngDictWords, 50000);
  EXPECT_EQ(h.form.lngDictWords, static_cast<std::int32_t>(lines.size()));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Every line ends CR LF and is a lower-case word, in sorted order, once.
    ASSERT_EQ(lines[i], std::string(h.form.strDict(static_cast<std::int32_t>(i))) + "\r") << i;
    ASSERT_EQ(lines[i].find_first_not_of("abcdefghijklmnopqrstuvwxyz"), lines[i].size() - 1) << i;
    if (i > 0) {
      ASSERT_LT(lines[i - 1], lines[i]) << i;
    }
  }
  // Every letter begins words, so each slot is where its letter's words begin.
  for (int c = 0; c < 26; ++c) {
    ASSERT_LT(h.form.lngIndex[c], h.form.lngIndex[c + 1]) << char('a' + c);
    EXPECT_TRUE(h.form.lngIndex[c] == 0 || h.form.strDict(h.form.lngIndex[c] - 1)[0] < 'a' + c);
  }
  ExpectEveryWordInItsRange(h.form.strDict, h.form.lngIndex);

  h.SetCheck(C::chkSpell, true);
  h.Find("listen");
  EXPECT_EQ(h.Found(), (Words{"enlist", "inlets", "listen", "silent", "tinsel"}));
}

TEST(Dictionary, SystemWordListLoadsAsItIs) {
  const std::string file = "/usr/share/dict/american-english";
  if (!std::ifstream(file)) GTEST_SKIP() << file << " is not installed";
  // LF line ends, capitalised names, apostrophes and a few accented words
  // (UTF-8): the words are the lines that begin with a lower-case letter, a
  // to z first, then those past z (éclair) in file order.
  const Words expected = PlainWords(ReadFile(file));
  ASSERT_GT(expected.size(), 50000u);
  Harness h;
  LoadThroughDialog(h, file);

  ASSERT_TRUE(h.host.errors.empty());
  EXPECT_EQ(DictWords(h.form), expected);
  ExpectEveryWordInItsRange(h.form.strDict, h.form.lngIndex, h.form.wideIndex);

  h.SetCheck(C::chkSpell, true);
  h.Find("listen");
  EXPECT_EQ(h.Found(), (Words{"enlist", "inlets", "listen", "silent", "tinsel"}));
}

}  // namespace
