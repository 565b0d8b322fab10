/*
 * Gives the reference search result by testing words one at a time with Fits, in one of two
 * orders: a single pass over the whole dictionary when the input holds a blank, otherwise one pass
 * per distinct input character that takes only the words starting with it.
 */
#include "tests/plain/PlainMatching.h"

#include <set>

namespace plain {

bool Fits(const Chars& d, const Chars& input, bool shorter) {
  if (!shorter) {
    if (d.size() != input.size()) return false;
    for (char32_t c : input) {
      if (c != kBlank && d.find(c) == Chars::npos) return false;
    }
    return true;
  }
  if (d.size() > input.size()) return false;
  // A character the input has is never better left to a blank.
  Chars left = input;
  for (char32_t c : d) {
    std::size_t p = left.find(c);
    if (p == Chars::npos) p = left.find(kBlank);
    if (p == Chars::npos) return false;
    left.erase(p, 1);
  }
  return true;
}

std::vector<std::string> Expected(const Words& dictionary, const Chars& input, bool shorter) {
  std::vector<std::string> found;
  if (input.find(kBlank) != Chars::npos) {
    for (const Word& d : dictionary) {
      if (Fits(d.chars, input, shorter)) found.push_back(d.utf8);
    }
    return found;
  }
  // The set both sorts the characters and drops repeats, so for input "aab" the words starting
  // with a are scanned once and reported once.
  for (char32_t c : std::set<char32_t>(input.begin(), input.end())) {
    for (const Word& d : dictionary) {
      if (d.chars[0] == c && Fits(d.chars, input, shorter)) found.push_back(d.utf8);
    }
  }
  return found;
}

}  // namespace plain
