#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>

// Lines: the lines of a spelling dictionary's file (NAME.dic or NAME.aff),
// split as a plain list's lines are: a line ends at CR LF, at LF or at CR,
// and the last needs no line end. A byte-order mark at the start is dropped.
// A long line is looked through a slice at a time, with `serve` called
// between slices (and the lines ended when it returns false), so that a
// window is served while a line of any length is found. It does not judge
// what a line holds.
namespace spelling {

class Lines {
 public:
  explicit Lines(std::string_view text, std::function<bool()> serve = {})
      : text_(text), serve_(std::move(serve)) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
    nextLf_ = Find('\n', 0, text_.size());
    nextCr_ = Find('\r', 0, text_.size());
  }

  // The next line, without its line end; false after the last, or once
  // `serve` said to stop (Stopped).
  bool Next(std::string_view& line) {
    if (at_ >= text_.size() || stopped_) return false;
    // The next LF and the next CR are each looked for once, not from every
    // line: a file whose lines end at LF alone is never looked through for
    // CR again, nor one whose lines end at CR alone for LF.
    if (nextLf_ < at_) nextLf_ = Find('\n', at_, text_.size());
    if (nextCr_ < at_) nextCr_ = Find('\r', at_, text_.size());
    if (stopped_) return false;
    const std::size_t end = std::min(nextLf_, nextCr_);
    line = text_.substr(at_, end - at_);
    at_ = end + (end == nextCr_ && end + 1 == nextLf_ ? 2 : 1);
    return true;
  }
  bool Stopped() const { return stopped_; }

 private:
  static constexpr std::size_t kSlice = std::size_t{1} << 20;

  // Where `c` first is in [from, to), or `to`.
  std::size_t Find(char c, std::size_t from, std::size_t to) {
    for (std::size_t at = from; at < to; at += kSlice) {
      const std::size_t n = std::min(kSlice, to - at);
      if (const void* p = std::memchr(text_.data() + at, c, n)) {
        return static_cast<std::size_t>(static_cast<const char*>(p) - text_.data());
      }
      if (at + n < to && serve_ && !serve_()) {
        stopped_ = true;
        return to;
      }
    }
    return to;
  }

  std::string_view text_;
  std::function<bool()> serve_;
  std::size_t at_ = 0;
  std::size_t nextLf_, nextCr_;  // where the next LF and CR are, or the end
  bool stopped_ = false;
};

}  // namespace spelling
