/*
 * Holds test cases for the spelling reader: each SpellingFixture pairs affix and dictionary text
 * with the sorted forms the reader must make and the forms it must not. KeepAll is a FormReceiver
 * that records forms in arrival order and lets a test cut a reading short through most and stopAt;
 * tests compare its Sorted() list with a fixture's forms. SpellingFixtures builds the table once
 * and hands out the same vector on every call.
 */
#pragma once

// Small spelling dictionaries (an affix file and its dictionary), one for
// each kind of rule, with the forms each accepts on its own: the rule suite
// checks the reader makes exactly these, and the oracle suite that the
// spelling library itself accepts every one of them.

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "spelling/SpellingDictionary.h"

// Forms and refused are both whole words, compared byte for byte.
struct SpellingFixture {
  // Printed by PrintTo in test listings; each name here is lower-case words joined by underscores.
  const char* name;
  // Affix text: a line such as "SFX A 0 s ." names flag A, strips nothing, adds s, and fits any
  // word.
  std::string aff;
  // Dictionary text: the first line is the entry count, and an entry may carry flags after a
  // slash, as in "try/A".
  std::string dic;
  // Sorted so it compares directly with KeepAll::Sorted().
  std::vector<std::string> forms;  // sorted
  // Words the spelling library refuses: the reader must not make them.
  std::vector<std::string> refused = {};
};

// Lets test listings show a fixture by name instead of by its bytes.
inline void PrintTo(const SpellingFixture& f, std::ostream* os) {
  *os << f.name;
}

// Keeps every form it is handed, numbered in order.
class KeepAll final : public spelling::FormReceiver {
 public:
  // Once stopAt forms are kept, every further form gets kStop and is dropped: with stopAt 2 the
  // third gets kStop. Otherwise a form's number is its place in arrival order, duplicates numbered
  // again.
  std::uint32_t Form(std::string_view form) override {
    if (forms.size() >= stopAt) return kStop;
    forms.emplace_back(form);
    return static_cast<std::uint32_t>(forms.size() - 1);
  }
  // The number must be one that Form returned, not kStop.
  std::string_view Kept(std::uint32_t number) const override { return forms[number]; }
  // Counts each call in served and always answers true.
  bool Serve() override {
    ++served;
    return true;
  }
  // True once most forms are kept, e.g. from the tenth form on when most is 10; with SIZE_MAX it
  // stays false.
  bool StemsOnly() const override { return forms.size() >= most; }
  // A sorted copy, so forms keeps the arrival order Kept relies on.
  std::vector<std::string> Sorted() const {
    std::vector<std::string> sorted = forms;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }

  // Every form in arrival order, duplicates included.
  std::vector<std::string> forms;
  int served = 0;
  std::size_t most = SIZE_MAX;    // forms after which only the words themselves are wanted
  std::size_t stopAt = SIZE_MAX;  // forms after which the reading is stopped
};

// Concatenates n copies; n of zero or less gives an empty string. Used where a word's length
// counts characters rather than bytes.
inline std::string Repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Built on the first call and kept for the process; each call returns a reference to the same
// vector.
inline const std::vector<SpellingFixture>& SpellingFixtures() {
  using namespace std::string_literals;
  // Entries read name, affix text, dictionary text, forms, refused. Worked case: "try" ends in a
  // consonant and y, so only "SFX A y ies [^aeiou]y" fits, stripping y and adding ies for "tries";
  // "boy" fits [aeiou]y for "boys" and "cat" fits [^y] for "cats", so neither "trys" nor "boies"
  // is made. In the long-word case, 298 bytes plus s make 299, under the 300-byte bound, so both
  // are forms; the 8-bit case refuses 99 characters plus s, which reaches 100, and gives its forms
  // in UTF-8.
  static const std::vector<SpellingFixture> fixtures = {
      {"suffixes_by_condition_and_strip",
       "SET UTF-8\nSFX A Y 3\nSFX A y ies [^aeiou]y\nSFX A 0 s [aeiou]y\nSFX A 0 s [^y]\n",
       "3\ntry/A\nboy/A\ncat/A\n",
       {"boy", "boys", "cat", "cats", "tries", "try"},
       {"trys", "boies"}},
      {"prefixes_by_condition_and_strip",
       "PFX A Y 2\nPFX A 0 re .\nPFX A ab x ab\n",
       "2\nwork/A\nabc/A\n",
       {"abc", "reabc", "rework", "work", "xc"},
       {"x"}},
      {"strip_never_takes_the_whole_word",
       "SFX B Y 1\nSFX B abc xyz abc\nPFX C Y 1\nPFX C ab x ab\n",
       "2\nabc/B\nab/C\n",
       {"ab", "abc"},
       {"xyz", "x"}},
      {"fullstrip_lets_a_rule_take_the_whole_word",
       "FULLSTRIP\nSFX B Y 1\nSFX B abc xyz abc\n",
       "1\nabc/B\n",
       {"abc", "xyz"}},
      {"condition_longer_than_the_word_never_fits",
       "SFX G Y 1\nSFX G 0 s xab\n",
       "1\nab/G\n",
       {"ab"},
       {"abs"}},
      {"cross_product_on_both_sides_combines",
       "PFX P Y 1\nPFX P 0 un .\nSFX S Y 1\nSFX S 0 s .\n",
       "1\nwalk/PS\n",
       {"unwalk", "unwalks", "walk", "walks"}},
      {"cross_product_off_on_one_side_does_not",
       "PFX P N 1\nPFX P 0 un .\nSFX S Y 1\nSFX S 0 s .\nPFX Q Y 1\nPFX Q 0 re .\nSFX T N 1\n"
       "SFX T 0 ed .\n",
       "1\nwalk/PSQT\n",
       {"rewalk", "rewalks", "unwalk", "walk", "walked", "walks"},
       {"unwalks", "rewalked"}},
      {"prefix_condition_is_read_after_the_suffix",
       "PFX P Y 1\nPFX P 0 x ab\nSFX S Y 1\nSFX S 0 b .\n",
       "1\na/PS\n",
       {"a", "ab", "xab"},
       {"xa"}},
      {"continuation_class_adds_a_second_suffix",
       "SFX X Y 1\nSFX X 0 able/Y .\nSFX Y Y 1\nSFX Y 0 s .\n",
       "1\ndrink/X\n",
       {"drink", "drinkable", "drinkables"},
       {"drinks"}},
      {"suffix_continuation_allows_a_prefix",
       "PFX P Y 1\nPFX P 0 un .\nSFX S Y 1\nSFX S 0 s .\nSFX Q Y 1\nSFX Q 0 s .\nSFX R Y 1\n"
       "SFX R 0 able/PS .\n",
       "2\ndrink/RQ\ndrink/S\n",
       {"drink", "drinkable", "drinkables", "drinks", "undrinkable", "undrinkables"},
       {"undrink", "undrinks"}},
      {"prefix_continuation_allows_a_suffix",
       "PFX P Y 1\nPFX P 0 un/S .\nSFX S Y 1\nSFX S 0 s .\n",
       "1\nwalk/P\n",
       {"unwalk", "unwalks", "walk"},
       {"walks"}},
      {"complexprefixes_two_prefixes_one_suffix",
       "COMPLEXPREFIXES\nPFX P Y 1\nPFX P 0 un/Q .\nPFX Q Y 1\nPFX Q 0 re .\nSFX S Y 1\n"
       "SFX S 0 s/T .\nSFX T Y 1\nSFX T 0 ed .\n",
       "1\nwalk/PS\n",
       {"reunwalk", "reunwalks", "unwalk", "unwalks", "walk", "walks"},
       {"unrewalk", "walksed"}},
      {"two_prefixes_need_complexprefixes",
       "PFX P Y 1\nPFX P 0 un/Q .\nPFX Q Y 1\nPFX Q 0 re .\n",
       "1\nwalk/P\n",
       {"unwalk", "walk"},
       {"reunwalk"}},
      {"flags_of_two_bytes",
       "FLAG long\nSFX Aa Y 1\nSFX Aa 0 s .\nPFX Bb Y 1\nPFX Bb 0 re .\nSFX AB Y 1\nSFX AB 0 ed "
       ".\n",
       "1\nwork/AaBb\n",
       {"rework", "reworks", "work", "works"},
       {"worked"}},
      {"flags_as_numbers",
       "FLAG num\nSFX 101 Y 1\nSFX 101 0 s .\nPFX 2020 Y 1\nPFX 2020 0 re .\nSFX 1 Y 1\n"
       "SFX 1 0 ed .\n",
       "1\nwork/101,2020\n",
       {"rework", "reworks", "work", "works"},
       {"worked"}},
      {"flags_as_utf8_characters",
       "SET UTF-8\nFLAG UTF-8\nSFX \xC3\xA4 Y 1\nSFX \xC3\xA4 0 s .\nSFX \xC3\xB6 Y 1\n"
       "SFX \xC3\xB6 0 ed .\n",
       "1\nwork/\xC3\xA4\n",
       {"work", "works"},
       {"worked"}},
      {"flag_sets_by_alias_number",
       "AF 2\nAF A\nAF AB\nPFX A Y 1\nPFX A 0 re .\nSFX B Y 2\nSFX B 0 ed [^y]\nSFX B y ied y\n",
       "3\nhello\ntry/1\nwork/2\n",
       {"hello", "retry", "rework", "reworked", "try", "work", "worked"},
       {"tried"}},
      {"needaffix_word_only_with_an_affix",
       "NEEDAFFIX N\nSFX S Y 1\nSFX S 0 s .\n",
       "1\nfoo/NS\n",
       {"foos"},
       {"foo"}},
      {"needaffix_word_with_a_homonym_or_a_zero_affix",
       "NEEDAFFIX N\nSFX S Y 2\nSFX S 0 s .\nSFX S 0 0 .\nSFX T Y 1\nSFX T 0 ed .\n",
       "3\nfoo/NS\nbar/NT\nbar/T\n",
       {"bar", "bared", "foo", "foos"}},
      {"needaffix_affix_only_with_another",
       "NEEDAFFIX N\nPFX P Y 1\nPFX P 0 un/N .\nSFX L Y 1\nSFX L 0 ly/N .\nSFX D Y 1\nSFX D 0 ed "
       ".\n"
       "SFX K Y 1\nSFX K 0 ness/L .\n",
       "1\nwalk/PLDK\n",
       {"unwalked", "unwalkness", "unwalknessly", "walk", "walked", "walkness", "walknessly"},
       {"unwalk", "walkly", "unwalkly"}},
      {"circumfix_needs_both_halves",
       "CIRCUMFIX X\nPFX A Y 1\nPFX A 0 leg/X .\nPFX B Y 1\nPFX B 0 legesleg/X .\nSFX C Y 3\n"
       "SFX C 0 obb .\nSFX C 0 obb/AX .\nSFX C 0 obb/BX .\n",
       "1\nnagy/C\n",
       {"legeslegnagyobb", "legnagyobb", "nagy", "nagyobb"},
       {"legnagy"}},
      {"onlyincompound_word_and_affix",
       "ONLYINCOMPOUND O\nSFX S Y 1\nSFX S 0 s .\nSFX F Y 1\nSFX F 0 s/O .\nPFX P Y 1\n"
       "PFX P 0 pre/O .\n",
       "2\nkor/OS\nwalk/FP\n",
       {"walk"},
       {"kor", "kors", "walks", "prewalk"}},
      {"onlyincompound_entry_keeps_no_suffix_from_its_homonym",
       "ONLYINCOMPOUND O\nSFX B Y 1\nSFX B 0 ed .\nPFX P Y 1\nPFX P 0 re .\n",
       "2\nkor/OBP\nkor/BP\n",
       {"kor", "kored", "rekored"},
       {"rekor"}},
      {"forbiddenword_entry_and_form",
       "FORBIDDENWORD F\nSFX B Y 1\nSFX B 0 ed .\n",
       "3\nrose/B\nroseed/F\nbar/FB\n",
       {"rose"},
       {"roseed", "bar", "bared"}},
      {"forbidden_entry_bars_its_classes_from_later_entries",
       "FORBIDDENWORD F\nSFX B Y 1\nSFX B 0 ed .\nPFX P Y 1\nPFX P 0 re .\n",
       "4\nlose/F\nlose/BP\nmose/FB\nmose/BP\n",
       {"loseed", "relose", "reloseed", "remose"},
       {"lose", "mose", "moseed"}},
      {"warn_words_refused_with_forbidwarn",
       "WARN W\nFORBIDWARN\nSFX U Y 1\nSFX U 0 z .\n",
       "2\nd/WU\nc/U\n",
       {"c", "cz"},
       {"d", "dz"}},
      {"ignore_leaves_characters_out",
       "IGNORE -\nSFX A Y 1\nSFX A 0 -s .\n",
       "1\nwa-lk/A\n",
       {"walk", "walks"}},
      {"iconv_changes_a_form_so_it_is_not_one",
       "SET UTF-8\nICONV 1\nICONV \xE2\x80\x99 '\n",
       "2\ndon't\ndon\xE2\x80\x99t\n",
       {"don't"}},
      {"dictionary_lines_count_morphology_escapes",
       "SFX A Y 1\nSFX A 0 s .\n",
       "\xEF\xBB\xBF"
       "5\r\nfoo/A po:noun\r\nbar/A\tmorph\r\nand\\/or\r\n\tcomment\r\nx\\/y/A\r\n",
       {"and/or", "bar", "bars", "foo", "foos", "x/y", "x/ys"}},
      // The spelling library reads these lines as the word "/" with the flags
      // " comment with p" and "s note", and accepts "/", "pre/" and "/s":
      // none of them is made.
      {"line_beginning_with_a_slash_makes_no_forms",
       "PFX p Y 1\nPFX p 0 pre .\nSFX s Y 1\nSFX s 0 s .\n",
       "3\n/ a comment with p\n/ps note\nword/s\n",
       {"word", "words"},
       {"pre/s", "/ a comment with p", "/ps note", "/ps", "/ a comment"}},
      {"oconv_spells_a_ligature_out_as_typed",
       "SET UTF-8\nICONV 1\nICONV ij \u0133\nOCONV 1\nOCONV \u0133 ij\nSFX A Y 1\nSFX A 0 e .\n",
       "2\nl\u0133k/A\nvr\u0133\n",
       {"lijk", "lijke", "vrij"}},
      {"oconv_not_taken_back_by_iconv_is_not_used",
       "SET UTF-8\nOCONV 1\nOCONV \u0133 ij\n",
       "1\nl\u0133k\n",
       {"l\u0133k"},
       {"lijk"}},
      {"oconv_that_dresses_text_for_print_is_not_used",
       "SET UTF-8\nICONV 1\nICONV \u2019 '\nOCONV 1\nOCONV ' \u2019\n",
       "1\nl'eau\n",
       {"l'eau"}},
      // The library looks up no word of 300 bytes or more in UTF-8, nor of
      // 100 characters in an 8-bit encoding; a line longer than 64 KiB is
      // no entry.
      {"words_the_library_never_looks_up_are_left_out",
       "SET UTF-8\nSFX A Y 1\nSFX A 0 s .\n",
       "4\n" + std::string(298, 'a') + "/A\n" + std::string(300, 'b') + "\n" +
           Repeat("\u00e9", 150) + "\n" + std::string(70000, 'c') + "\n",
       {std::string(298, 'a'), std::string(298, 'a') + "s"},
       {std::string(300, 'b'), Repeat("\u00e9", 150), std::string(70000, 'c')}},
      {"words_the_library_never_looks_up_are_left_out_8_bit",
       "SET ISO8859-1\nSFX A Y 1\nSFX A 0 s .\n",
       "3\n" + std::string(99, '\xe9') + "\n" + std::string(100, '\xea') + "\n" +
           std::string(99, '\xe8') + "/A\n",
       {Repeat("\u00e8", 99), Repeat("\u00e9", 99)},
       {Repeat("\u00e8", 99) + "s", Repeat("\u00ea", 100)}},
      {"nul_byte_ends_a_word_and_its_flags_still_count",
       "SFX A Y 2\nSFX A 0 s .\nSFX A 0 ed d\n",
       "2\nab\0cd/A\nbad\0x/A\n"s,
       {"ab", "abs", "bad", "baded", "bads"},
       {"abcd", "abed", "abcds"}},
      {"each_form_once_in_normal_form_c",
       "SET UTF-8\nSFX A Y 1\nSFX A 0 s .\n",
       "4\nk\u03A9\nk\u2126\ncafe\u0301/A\ncaf\u00E9/A\n",
       {"caf\u00E9", "caf\u00E9s", "k\u03A9"}},
      {"each_form_once",
       "SFX A Y 2\nSFX A 0 s .\nSFX A 0 s .\nSFX B Y 1\nSFX B 0 s .\n",
       "3\ncat/AB\ncat/B\ncats\n",
       {"cat", "cats"}},
  };
  // In flags_as_numbers, "work/101,2020" carries flags 101 and 2020 only, so the suffix of flag 1
  // never applies and "worked" is refused; under FLAG long, "AaBb" likewise names Aa and Bb but
  // not AB.
  return fixtures;
}
