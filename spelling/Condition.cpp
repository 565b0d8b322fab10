/*
 * Parses an affix condition into places and matches one edge of a word against them. Read decodes
 * the condition with AffixChars, so bytes that are not UTF-8 become stray-byte code points. Edge
 * decodes the word the same way: forwards with NextAffixChar, backwards with Previous. That way
 * both sides compare byte for byte where the encoding is wrong. PlacesFit walks the edge place by
 * place. When the condition has more places than an edge keeps, it decodes the whole word instead.
 */
#include "spelling/Condition.h"

#include <algorithm>

#include "spelling/AffixChars.h"
#include "text/Unicode.h"

namespace spelling {
namespace {

// The character that ends just before `p` (p > begin), moving `p` to its start.
char32_t Previous(const char* begin, const char*& p) {
  const char* start = p - 1;
  int back = 0;
  // A UTF-8 character has at most three continuation bytes after its lead. For "é" (C3 A9) ending
  // at p, start steps back once and stops on C3.
  while (start > begin && back < 3 && text::IsContinuation(static_cast<unsigned char>(*start))) {
    --start;
    ++back;
  }
  std::size_t length;
  const char32_t c = text::NextChar(start, p, length);
  // The decoded character must end exactly at p; a lead byte that claims fewer or more bytes than
  // were stepped over means these are not one character.
  if (start + length != p || c == text::kNotUtf8) {
    // Not one well-formed character: the last byte stands for itself.
    --p;
    return StrayByte(*p);
  }
  p = start;
  return c;
}

}  // namespace

std::optional<Condition> Condition::Read(std::string_view utf8, Error& error) {
  error = Error::none;
  Condition condition;
  const std::u32string chars = AffixChars(utf8);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    Place place{Place::Kind::one, chars[i], {}};
    if (chars[i] == U'.') {
      place.kind = Place::Kind::any;
    } else if (chars[i] == U'[') {
      // The set ends at the first "]" after "[": for "[^y]" close is 3, the "^" moves first to 2,
      // and the set is "y".
      const std::size_t close = chars.find(U']', i + 1);
      if (close == std::u32string::npos) {
        error = Error::bracketLeftOpen;
        return std::nullopt;
      }
      std::size_t first = i + 1;
      place.kind = Place::Kind::in;
      if (first < close && chars[first] == U'^') {
        place.kind = Place::Kind::notIn;
        ++first;
      }
      place.chars = chars.substr(first, close - first);
      // Sorted, each once: a set of thousands is then looked up, not read
      // through, for every word.
      std::sort(place.chars.begin(), place.chars.end());
      place.chars.erase(std::unique(place.chars.begin(), place.chars.end()), place.chars.end());
      i = close;
    }
    // always_ stays true only while every place is a dot, and also for a condition with no places.
    condition.always_ &= place.kind == Place::Kind::any;
    condition.places_.push_back(std::move(place));
  }
  return condition;
}

const char* Condition::Says(Error error) {
  switch (error) {
    case Error::none:
      return "";
    case Error::bracketLeftOpen:
      return "leaves [ open";
  }
  return "";
}

std::optional<std::u32string> Condition::CharsAt(int k, bool end) const {
  const int n = static_cast<int>(places_.size());
  if (k >= n) return std::nullopt;
  // With `end`, k counts from the last place: in "[^aeiou]y", k 0 from the end is the "y" place.
  const Place& place = places_[static_cast<std::size_t>(end ? n - 1 - k : k)];
  switch (place.kind) {
    case Place::Kind::one:
      return std::u32string(1, place.c);
    case Place::Kind::in:
      return place.chars;
    // A dot or a "[^...]" set allows all but a few characters, so neither can file rules.
    default:
      return std::nullopt;
  }
}

bool Condition::Edge::Next() {
  // No more than kMost characters are held; PlacesFit only asks this edge for indexes below kMost.
  if (count_ == kMost) return false;
  if (fromEnd_) {
    if (at_ == begin_) return false;
    chars_[count_++] = Previous(begin_, at_);
    return true;
  }
  if (at_ == end_) return false;
  chars_[count_++] = NextAffixChar(at_, end_);
  return true;
}

bool Condition::PlacesFit(Edge& edge, bool fromEnd) const {
  const int n = static_cast<int>(places_.size());
  if (n > Edge::kMost) {
    // Longer than an edge keeps: the word's characters, all of them.
    const std::u32string chars = AffixChars(edge.Word());
    if (chars.size() < static_cast<std::size_t>(n)) return false;
    for (int i = 0; i < n; ++i) {
      // Place i meets the character n-i from the end, so the last place meets the word's last
      // character.
      const std::size_t at = fromEnd ? chars.size() - static_cast<std::size_t>(n - i) : i;
      if (!places_[static_cast<std::size_t>(i)].Fits(chars[at])) return false;
    }
    return true;
  }
  for (int i = 0; i < n; ++i) {
    const char32_t c = edge.At(i);
    if (c == Edge::kPast) return false;
    // From the end, edge character i meets place n-1-i: "[^aeiou]y" on "baby" checks "y" against
    // place 1, then "b" against "[^aeiou]".
    if (!places_[static_cast<std::size_t>(fromEnd ? n - 1 - i : i)].Fits(c)) return false;
  }
  return true;
}

}  // namespace spelling
