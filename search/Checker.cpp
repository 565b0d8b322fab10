#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "text/Unicode.h"

#include "lists/WordKey.h"
#include "search/Blank.h"
#include "search/frmMain.h"

// Dictionary matching: the input is compared with the words of each letter
// range whose letter occurs in the input (case-sensitive), in the order of the
// letters' code points (a to z, then any letters past z), each range in
// dictionary order. lngAttempts is the position under examination; every
// tenth position refreshes the statistics and serves the window.
//
// Letters are characters, not bytes: "same length" counts characters, and a
// character of the input is found in a word only as a whole character.
//
// Each word is first judged by its key (length and letter set, lists/WordKey.h):
// that rules out nearly every word in one or two comparisons, and a word that
// passes is checked character by character, so the reports, their order and
// the progress figures are those of testing every word in full.
//
// A `?` of the input is a blank (search/Blank.h). It asks for no letter of the
// word, and a word of any first letter may match it, so with a blank every
// range is visited, in the same order; "same length" counts it, and with
// shorter words it covers one character of the word that the input's letters
// leave uncovered. An input without a blank is searched exactly as before.

namespace {

// Four keys as a vector: the compiler makes vector instructions of what is
// done to it (those of the CPU it builds for, or plain code where it has none).
using Keys4 = wordkey::Key32 __attribute__((vector_size(16)));

// The first multiple of ten at or after `n` (n ≥ 0).
std::int32_t NextTen(std::int32_t n) {
  return (n + 9) / 10 * 10;
}

}  // namespace

// The input as the tests need it.
struct frmMain::InputLetters {
  explicit InputLetters(std::string_view w)
      : word(w),
        letters(wordkey::Letters(w)),
        chars(text::CountChars(w)),
        length(wordkey::CappedLength(chars)) {
    const char* end = w.data() + w.size();
    for (const char* p = w.data(); p < end;) {
      const std::size_t n = text::CharLength(p, end);
      const auto u = static_cast<unsigned char>(*p);
      if (u == static_cast<unsigned char>(blank::kTile)) {
        ++blanks;
      } else if (n == 1 && u < 0x80) {
        if (u >= 'a' && u <= 'z') inputAtoZ |= wordkey::kBits[u];
        if (!has[u]) distinct.push_back(*p);
        repeats |= has[u];
        has[u] = true;
        ++spare[u];
      } else {
        // Every character past ASCII, and any byte that is not UTF-8, is kept
        // whole, by its bytes.
        const std::string_view c(p, n);
        auto same =
            std::find_if(wide.begin(), wide.end(), [&](const Wide& x) { return x.bytes == c; });
        if (same == wide.end()) {
          wide.push_back({c, text::Decode(p, n), 1});
        } else {
          ++same->spare;
          repeats = true;
        }
      }
      p += n;
    }
    std::sort(wide.begin(), wide.end(),
              [](const Wide& a, const Wide& b) { return a.letter < b.letter; });
    // The letters a word must hold or be spelled from are the others.
    if (blanks > 0) {
      std::string others(w);
      std::erase(others, blank::kTile);
      letters = wordkey::Letters(others);
    }
  }

  // Same length: every letter of the input occurs somewhere in the word;
  // letters are not used up.
  bool MayHold(wordkey::Key32 key) const {
    return (wordkey::Length(key) == length) & ((letters & ~key) == 0);
  }
  // The same for each key of a vector of keys (Keys4).
  template <typename Keys>
  auto MayHold(Keys keys) const {
    return ((keys >> wordkey::kLengthShift) == lengthKey) & ((letters & ~keys) == 0);
  }
  bool Holds(std::string_view d) const {
    // The key has compared the lengths, unless they are too long for it to hold.
    if (length == wordkey::kLengthCap && text::CountChars(d) != chars) return false;
    for (char c : distinct) {
      if (std::memchr(d.data(), c, d.size()) == nullptr) return false;
    }
    // A character's bytes found anywhere in UTF-8 are that character.
    for (const Wide& c : wide) {
      if (d.find(c.bytes) == std::string_view::npos) return false;
    }
    return true;
  }

  // Shorter words: the word can be spelled from the input's letters, each used
  // at most as often as it occurs in the input.
  bool MaySpell(wordkey::Key32 key) const {
    return (wordkey::Length(key) <= length) & ((key & wordkey::kLetterBits & ~letters) == 0);
  }
  // What the key alone tells of a word that MaySpell let through: 1 spelled,
  // 0 not, -1 the characters must be counted. A word of distinct lower-case
  // letters, each in the input, is spelled whatever the input repeats; when the
  // input repeats no character, a word that repeats a letter cannot be. Most
  // words are settled so without reading them.
  int SpellsByKey(wordkey::Key32 key) const {
    const std::size_t n = wordkey::Length(key);
    if (n >= wordkey::kLengthCap || (key & kNotLower) != 0) return -1;
    // A bit of a to z may stand for a letter of the input past ASCII instead
    // (see WordKey.h): only the input's own a to z answer for the word's.
    if ((key & kAtoZ & ~inputAtoZ) != 0) return 0;
    if (static_cast<std::size_t>(std::popcount(key & ~wordkey::kLengthBits)) == n) return 1;
    return repeats ? -1 : 0;
  }
  // Inlined into the match loop: each word with a character past ASCII that
  // its key lets through comes here.
  [[gnu::always_inline]] bool Spells(std::string_view d) {
    // A word spelled from the input's characters has no more bytes than it.
    if (d.size() > word.size()) return false;
    const char* const from = d.data();
    const char* const end = from + d.size();
    const char* p = from;
    bool spelled = true;
    while (p < end) {
      const std::size_t n = Take(p, end, -1);
      if (n == 0) {
        spelled = false;
        break;
      }
      p += n;
    }
    // Give the letters back for the next word.
    for (const char* q = from; q < p;) q += Take(q, end, +1);
    return spelled;
  }

  // Takes (-1) or gives back (+1) the character at `p`; its length, or 0 when
  // taking it leaves none of it.
  std::size_t Take(const char* p, const char* end, int step) {
    const auto u = static_cast<unsigned char>(*p);
    if (u < 0x80) {
      if ((spare[u] += step) < 0) {
        spare[u] -= step;
        return 0;
      }
      return 1;
    }
    std::size_t n;
    char32_t c = text::NextChar(p, end, n);
    if (c == text::kNotUtf8) c = text::Decode(p, 1);  // a stray byte, as the input's are kept
    for (Wide& x : wide) {
      if (x.letter != c) continue;
      if ((x.spare += step) < 0) {
        x.spare -= step;
        return 0;
      }
      return n;
    }
    return 0;
  }

  // Shorter words with blanks: each character of the word that the input's
  // letters do not cover takes a blank. The key rules a word out by its length,
  // or when the letters it holds and the input lacks are more than the blanks.
  // A character past ASCII marks bit 27 and a bit of a to z, so bit 27 is left
  // out of the count: each bit counted is then a character of its own.
  // Clearing the lowest bit once per blank costs less than counting the bits
  // for the one or two blanks of most racks.
  template <typename Key>
  auto MaySpellWithBlanks(Key key) const {
    Key lacking = key & kCounted & ~letters;
    for (int i = 0; i < blanks; ++i) lacking &= lacking - 1;
    return ((key >> wordkey::kLengthShift) <= lengthKey) & (lacking == 0);
  }
  // The bits set in `x`, in plain operations: std::popcount is a library call
  // on CPUs without the instruction, and a search with blanks asks it of many
  // words.
  static constexpr wordkey::Key32 Bits(wordkey::Key32 x) {
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0Fu;
    x += x >> 8;
    return (x + (x >> 16)) & 0x3Fu;
  }
  // As SpellsByKey, for a word of lower-case letters a to z: each letter the
  // input lacks needs a blank wherever it stands; of a letter the input has,
  // one place is covered, and the others may be (or, when the input repeats
  // no letter, are not). So the places beyond one for each of the input's
  // letters are the most that need blanks, and, without repeats, just those.
  int SpellsByKeyWithBlanks(wordkey::Key32 key) const {
    const std::size_t n = wordkey::Length(key);
    if (n >= wordkey::kLengthCap || (key & kNotLower) != 0) return -1;
    const auto most = static_cast<wordkey::Key32>(blanks);
    if (Bits(key & kAtoZ & ~inputAtoZ) > most) return 0;
    if (n - Bits(key & inputAtoZ) <= most) return 1;
    return repeats ? -1 : 0;
  }
  bool SpellsWithBlanks(std::string_view d) {
    // The key has compared the lengths, unless they are too long for it to hold.
    if (length == wordkey::kLengthCap && text::CountChars(d) > chars) return false;
    const char* const from = d.data();
    const char* const end = from + d.size();
    std::int32_t uncovered = 0;  // characters of the word left to the blanks
    const char* p = from;
    while (p < end && uncovered <= blanks) {
      std::size_t n;
      std::int32_t* left = Spare(p, end, n);
      if (left == nullptr || --*left < 0) ++uncovered;
      p += n;
    }
    // Give the letters back for the next word, those overdrawn too.
    for (const char* q = from; q < p;) {
      std::size_t n;
      if (std::int32_t* left = Spare(q, end, n)) ++*left;
      q += n;
    }
    return uncovered <= blanks;
  }
  // How many of the character at `p` the word under test has not used yet
  // (below 0 when it wants more than the input has), or null when the input
  // has none of it; `n` gets its length.
  std::int32_t* Spare(const char* p, const char* end, std::size_t& n) {
    const auto u = static_cast<unsigned char>(*p);
    if (u < 0x80) {
      n = 1;
      return &spare[u];
    }
    char32_t c = text::NextChar(p, end, n);
    if (c == text::kNotUtf8) c = text::Decode(p, 1);  // a stray byte, as the input's are kept
    for (Wide& x : wide) {
      if (x.letter == c) return &x.spare;
    }
    return nullptr;
  }

  // The test of a key (or of a vector of keys) for the kind of search.
  template <bool kShort, bool kBlanks, typename Key>
  [[gnu::always_inline]] auto MayMatch(Key key) const {
    if constexpr (kShort && kBlanks) {
      return MaySpellWithBlanks(key);
    } else if constexpr (kShort) {
      return MaySpell(key);
    } else {
      return MayHold(key);
    }
  }
  // The same for the 64 keys from `keys`, key i on bit i: four keys at a
  // time, the flag of key i of the g-th four put on bit 4g + i of its lane;
  // the lanes are or'ed together at the end.
  template <bool kShort, bool kBlanks>
  [[gnu::always_inline]] std::uint64_t MayMatch64(const wordkey::Key32* keys) const {
    const Keys4 lane = {1, 2, 4, 8};
    Keys4 low = {}, high = {};
    for (unsigned g = 0; g < 8; ++g) {
      Keys4 first4, second4;
      std::memcpy(&first4, keys + 4 * g, sizeof first4);
      std::memcpy(&second4, keys + 32 + 4 * g, sizeof second4);
      low |= (reinterpret_cast<Keys4>(MayMatch<kShort, kBlanks>(first4)) & lane) << (4 * g);
      high |= (reinterpret_cast<Keys4>(MayMatch<kShort, kBlanks>(second4)) & lane) << (4 * g);
    }
    return (low[0] | low[1] | low[2] | low[3]) |
           std::uint64_t{high[0] | high[1] | high[2] | high[3]} << 32;
  }

  // A character of the input past ASCII (or a byte that is not UTF-8).
  struct Wide {
    std::string_view bytes;
    char32_t letter;
    std::int32_t spare;  // not yet used by the word under test
  };

  std::string_view word;
  wordkey::Key32 letters;
  std::size_t chars;   // characters in the input
  std::size_t length;  // the same, capped as keys hold it
  wordkey::Key32 lengthKey = static_cast<wordkey::Key32>(length);  // the same, as a Key32
  std::array<bool, 256> has{};
  std::array<std::int32_t, 256> spare{};  // ASCII letters not yet used by the word under test
  std::string distinct;                   // each ASCII character of the input once
  std::vector<Wide> wide;                 // each other character once, in code point order
  bool repeats = false;                   // whether any character but a blank occurs twice
  wordkey::Key32 inputAtoZ = 0;           // the key bits of the input's letters a to z
  int blanks = 0;                         // the input's blanks, which none of the above hold
  // Key bits that stand for more than one character: any capital, any other character.
  static constexpr wordkey::Key32 kNotLower = wordkey::Key32{3} << 26;
  static constexpr wordkey::Key32 kAtoZ = (wordkey::Key32{1} << 26) - 1;
  // Key bits of which a character marks at most one: a to z and capitals.
  static constexpr wordkey::Key32 kCounted = (wordkey::Key32{1} << 27) - 1;
};

void frmMain::Checker(std::string_view Word) {
  InputLetters input(Word);
  const std::int32_t words = strDict.Count();
  const bool keyed = dictKeys.size() == static_cast<std::size_t>(words);
  // Shorter words are fixed for the search: chkShort is disabled while it runs.
  const bool shorter = blnShort;
  // One letter's range; false once the search is stopped. Both bounds are
  // taken once, and held inside the list.
  auto check = [&](std::int32_t from, std::int32_t to) {
    const std::int32_t first = std::clamp(from, 0, words);
    const std::int32_t last = std::clamp(to, 0, words);
    if (shorter && input.blanks > 0) {
      return keyed ? CheckRange<true, true, true>(input, first, last)
                   : CheckRange<true, false, true>(input, first, last);
    }
    if (shorter) {
      return keyed ? CheckRange<true, true>(input, first, last)
                   : CheckRange<true, false>(input, first, last);
    }
    // Same length: a blank asks for no letter, and the input's length counts it.
    if (input.blanks > 0) {
      return keyed ? CheckRange<false, true, true>(input, first, last)
                   : CheckRange<false, false, true>(input, first, last);
    }
    return keyed ? CheckRange<false, true>(input, first, last)
                 : CheckRange<false, false>(input, first, last);
  };
  const bool anyFirst = input.blanks > 0;
  for (int i = 0; i < 26; ++i) {
    if (!anyFirst && !input.has[static_cast<unsigned char>('a' + i)]) continue;
    if (!check(lngIndex[i], lngIndex[i + 1])) return;
  }
  if (anyFirst) {
    for (const LetterRange& r : wideIndex) {
      if (!check(r.first, r.end)) return;
    }
    return;
  }
  // Then the letters past z that the input holds, each found by a binary search.
  for (const InputLetters::Wide& c : input.wide) {
    const auto range =
        std::lower_bound(wideIndex.begin(), wideIndex.end(), c.letter,
                         [](const LetterRange& r, char32_t letter) { return r.letter < letter; });
    if (range == wideIndex.end() || range->letter != c.letter) continue;
    if (!check(range->first, range->end)) return;
  }
}

// The keys judged ahead of the words, with blanks: bit i of `bits` is set
// when the word at from + i passes its key.
struct frmMain::KeysAhead {
  std::int32_t last;  // the end of the range
  std::int32_t from = 0;
  std::int32_t to = 0;
  std::uint64_t bits = 0;
};

template <bool kKeyed>
[[gnu::always_inline]] inline wordkey::Key32 frmMain::KeyAt(std::int32_t at) const {
  return kKeyed ? dictKeys[static_cast<std::size_t>(at)] : wordkey::Key(strDict(at));
}

// Whether the word at `at` is reported, once its key has let it through.
template <bool kShort, bool kKeyed, bool kBlanks>
[[gnu::always_inline]] inline bool frmMain::Matches(InputLetters& input, std::int32_t at) const {
  if constexpr (kShort && kBlanks) {
    const int known = input.SpellsByKeyWithBlanks(KeyAt<kKeyed>(at));
    return known >= 0 ? known != 0 : input.SpellsWithBlanks(strDict(at));
  } else if constexpr (kShort) {
    const int known = input.SpellsByKey(KeyAt<kKeyed>(at));
    return known >= 0 ? known != 0 : input.Spells(strDict(at));
  } else {
    return input.Holds(strDict(at));
  }
}

// With blanks every letter's words are visited, and the keys are judged 64
// at a time ahead of the words, in a loop the compiler makes vector code of:
// a key's test is the same whatever a pump does, so judging a key before
// the pump that stops the search changes nothing.
template <bool kShort, bool kKeyed>
[[gnu::always_inline]] inline void frmMain::JudgeAhead(const InputLetters& input, std::int32_t from,
                                                       KeysAhead& ahead) const {
  ahead.from = from;
  ahead.to = std::min(ahead.last, from + 64);
  if constexpr (kKeyed) {
    if (ahead.to - from == 64) {
      ahead.bits = input.MayMatch64<kShort, true>(&dictKeys[static_cast<std::size_t>(from)]);
      return;
    }
  }
  std::uint64_t bits = 0;
  for (std::int32_t at = from; at < ahead.to; ++at) {
    bits |= static_cast<std::uint64_t>(input.MayMatch<kShort, true>(KeyAt<kKeyed>(at)) != 0)
            << (at - from);
  }
  ahead.bits = bits;
}

// The words from `pos` up to `end` (at most 32) judged by their keys all at
// once, without a branch each: which of them pass is data, and a branch on it
// would mispredict often. Bit i is set when the word at pos + i passes.
template <bool kShort, bool kKeyed, bool kBlanks>
[[gnu::always_inline]] inline std::uint32_t frmMain::PassingKeys(const InputLetters& input,
                                                                 std::int32_t pos, std::int32_t end,
                                                                 KeysAhead& ahead) const {
  if constexpr (kBlanks) {
    if (pos < ahead.from || end > ahead.to) JudgeAhead<kShort, kKeyed>(input, pos, ahead);
    return static_cast<std::uint32_t>((ahead.bits >> (pos - ahead.from)) &
                                      ((std::uint64_t{1} << (end - pos)) - 1));
  } else {
    std::uint32_t pass = 0;
    for (std::int32_t at = pos; at < end; ++at) {
      pass |= static_cast<std::uint32_t>(input.MayMatch<kShort, kBlanks>(KeyAt<kKeyed>(at)))
              << (at - pos);
    }
    return pass;
  }
}

// Reports the words of `pass` (bit i: the word at pos + i) that match; false
// once a report's pump has stopped the search. Only a report or the pump can
// run anything that stops the search, so the flag is looked at after those.
template <bool kShort, bool kKeyed, bool kBlanks>
[[gnu::always_inline]] inline bool frmMain::ReportMatches(InputLetters& input, std::int32_t pos,
                                                          std::uint32_t pass) {
  for (; pass != 0; pass &= pass - 1) {
    const std::int32_t at = pos + std::countr_zero(pass);
    if (!Matches<kShort, kKeyed, kBlanks>(input, at)) continue;
    lngAttempts = at;
    FoundWord(strDict(at));
    if (!blnRunning) return false;
  }
  return true;
}

template <bool kShort, bool kKeyed, bool kBlanks>
bool frmMain::CheckRange(InputLetters& input, std::int32_t first, std::int32_t last) {
  KeysAhead ahead{last};
  // The position lives in a register; lngAttempts gets it before anything that
  // may look at it (a report, the statistics, the pump's handlers).
  std::int32_t pos = first;
  std::int32_t stats = NextTen(pos);
  while (pos < last) {
    if (!blnRunning) {
      // Stopped by the last pump: this word is still examined, as the
      // procedure examines a word before it looks at the flag.
      if (input.MayMatch<kShort, kBlanks>(KeyAt<kKeyed>(pos)) &&
          Matches<kShort, kKeyed, kBlanks>(input, pos)) {
        lngAttempts = pos;
        FoundWord(strDict(pos));
      }
      lngAttempts = pos;
      return false;
    }
    // The words up to the next statistics point, at most ten.
    const std::int32_t end = std::min({last, stats + 1, pos + 32});  // 32: the bits of the mask
    const std::uint32_t pass = PassingKeys<kShort, kKeyed, kBlanks>(input, pos, end, ahead);
    if (!ReportMatches<kShort, kKeyed, kBlanks>(input, pos, pass)) return false;
    pos = end - 1;
    if (pos == stats) {
      lngAttempts = pos;
      StatsUpdate();
      host_.DoEvents();
      // A Reset served by the pump sets lngAttempts back to 0; the count goes
      // on from there, as the loop counter it is.
      pos = lngAttempts;
      stats = NextTen(pos + 1);
    }
    ++pos;
  }
  lngAttempts = pos;
  return true;
}
