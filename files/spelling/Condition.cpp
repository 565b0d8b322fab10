/*
 * Turns a written affix condition into a list of places and tests words against it, reading whole
 * UTF-8 characters forwards for prefixes and backwards for suffixes. Read splits the text with
 * Chars and groups brackets into sets; the tests either decode the word itself (FitsEnd,
 * FitsStart) or use an Edge that EndOf or StartOf read once for many conditions.
 */
#include "files/spelling/Condition.h"

#include <algorithm>

#include "text/Unicode.h"

namespace spelling {
namespace {

// The characters of `s`; a byte that is not UTF-8 stands for itself.
std::u32string Chars(std::string_view s) {
  std::u32string out;
  const char* p = s.data();
  const char* end = p + s.size();
  while (p < end) {
    std::size_t length;
    const char32_t c = text::NextChar(p, end, length);
    // A byte that is not UTF-8 becomes 0xDC00 plus the byte, as in Previous and the word readers,
    // so a stray byte written in a condition still meets the same byte in a word.
    out.push_back(c == text::kNotUtf8 ? 0xDC00u + static_cast<unsigned char>(*p) : c);
    p += length;
  }
  return out;
}

// The character that ends just before `p` (p > begin), moving `p` to its start.
char32_t Previous(const char* begin, const char*& p) {
  const char* start = p - 1;
  int back = 0;
  // At most three continuations are stepped over, the most a four-byte character has after its
  // lead.
  while (start > begin && back < 3 && text::IsContinuation(static_cast<unsigned char>(*start))) {
    --start;
    ++back;
  }
  std::size_t length;
  const char32_t c = text::NextChar(start, p, length);
  // Example: "a" then a lone 0xA9: the walk stops at "a", which decodes as one byte ending short
  // of p, so only 0xA9 is taken, as 0xDC00 + 0xA9.
  if (start + length != p || c == text::kNotUtf8) {
    // Not one well-formed character: the last byte stands for itself.
    --p;
    return 0xDC00u + static_cast<unsigned char>(*p);
  }
  p = start;
  return c;
}

}  // namespace

bool Condition::Place::Fits(char32_t x) const {
  switch (kind) {
    case Kind::any:
      return true;
    case Kind::one:
      return x == c;
    case Kind::in:
      return chars.find(x) != std::u32string::npos;
    case Kind::notIn:
      return chars.find(x) == std::u32string::npos;
  }
  return false;
}

std::optional<Condition> Condition::Read(std::string_view utf8) {
  Condition condition;
  const std::u32string chars = Chars(utf8);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    Place place{Place::Kind::one, chars[i], {}};
    if (chars[i] == U'.') {
      place.kind = Place::Kind::any;
    } else if (chars[i] == U'[') {
      // There is no escape: the first "]" closes the bracket, so "[]" is an empty set that fits
      // nothing and "[^]" one that fits everything.
      const std::size_t close = chars.find(U']', i + 1);
      if (close == std::u32string::npos) return std::nullopt;
      std::size_t first = i + 1;
      place.kind = Place::Kind::in;
      if (first < close && chars[first] == U'^') {
        place.kind = Place::Kind::notIn;
        ++first;
      }
      place.chars = chars.substr(first, close - first);
      i = close;
    }
    // Example: "[^aeiou]y" gives two places, notIn "aeiou" then one "y", and clears always_; an
    // empty condition keeps it true.
    condition.always_ &= place.kind == Place::Kind::any;
    condition.places_.push_back(std::move(place));
  }
  return condition;
}

Condition::Edge Condition::EndOf(std::string_view word, int most) {
  Edge edge;
  most = std::min(most, Edge::kMost);
  const char* begin = word.data();
  const char* p = begin + word.size();
  while (edge.count < most && p != begin) edge.chars[edge.count++] = Previous(begin, p);
  // True also when the word has exactly `most` characters.
  edge.whole = p == begin;
  edge.fromEnd = true;
  return edge;
}

Condition::Edge Condition::StartOf(std::string_view word, int most) {
  Edge edge;
  most = std::min(most, Edge::kMost);
  const char* p = word.data();
  const char* end = p + word.size();
  while (edge.count < most && p != end) {
    std::size_t length;
    char32_t c = text::NextChar(p, end, length);
    if (c == text::kNotUtf8) c = 0xDC00u + static_cast<unsigned char>(*p);
    edge.chars[edge.count++] = c;
    p += length;
  }
  edge.whole = p == end;
  return edge;
}

bool Condition::Fits(const Edge& edge) const {
  const std::size_t n = places_.size();
  if (n > static_cast<std::size_t>(edge.count)) return false;
  // The edge runs from the word's edge inwards; for an end, so do the places
  // read backwards. Which edge it is, the caller knows: a suffix's condition
  // meets EndOf, a prefix's StartOf.
  for (std::size_t i = 0; i < n; ++i) {
    // Example: places "[^e]" and "y" against EndOf("day"), whose chars are y, a, d: i = 0 tests
    // place 1 with y, i = 1 tests place 0 with a; both fit.
    if (!places_[edge.fromEnd ? n - 1 - i : i].Fits(edge.chars[i])) return false;
  }
  return true;
}

std::optional<std::u32string> Condition::CharsAt(int k, bool end) const {
  const int n = static_cast<int>(places_.size());
  if (k >= n) return std::nullopt;
  // With `end`, k = 0 is the last place, the same nearest-first order as EndOf.
  const Place& place = places_[static_cast<std::size_t>(end ? n - 1 - k : k)];
  switch (place.kind) {
    case Place::Kind::one:
      return std::u32string(1, place.c);
    case Place::Kind::in:
      return place.chars;
    // A notIn or any place allows too many characters to list, so it gives nullopt.
    default:
      return std::nullopt;
  }
}

bool Condition::FitsEnd(std::string_view word) const {
  const char* begin = word.data();
  const char* p = begin + word.size();
  for (auto place = places_.rbegin(); place != places_.rend(); ++place) {
    if (p == begin) return false;
    // Each place, last to first, uses up one character read backwards from the word's end.
    const char32_t c = Previous(begin, p);
    if (!place->Fits(c)) return false;
  }
  return true;
}

bool Condition::FitsStart(std::string_view word) const {
  const char* p = word.data();
  const char* end = p + word.size();
  for (const Place& place : places_) {
    if (p == end) return false;
    std::size_t length;
    char32_t c = text::NextChar(p, end, length);
    if (c == text::kNotUtf8) c = 0xDC00u + static_cast<unsigned char>(*p);
    if (!place.Fits(c)) return false;
    p += length;
  }
  return true;
}

}  // namespace spelling
