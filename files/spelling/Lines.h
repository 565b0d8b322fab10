#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

// Lines: the lines of a spelling dictionary's file (NAME.dic or NAME.aff),
// split as a plain list's lines are: a line ends at CR LF, at LF or at CR,
// and the last needs no line end. A byte-order mark at the start is dropped.
// It does not judge what a line holds.
namespace spelling {

class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
    nextLf_ = std::min(text_.find('\n'), text_.size());
  }

  // The next line, without its line end; false after the last.
  bool Next(std::string_view& line) {
    if (at_ >= text_.size()) return false;
    // The next LF is looked for once, not from every line of a file whose
    // lines end at CR alone.
    if (nextLf_ < at_) nextLf_ = std::min(text_.find('\n', at_), text_.size());
    const char* start = text_.data() + at_;
    const auto* cr = static_cast<const char*>(std::memchr(start, '\r', nextLf_ - at_));
    if (cr == nullptr) {
      line = text_.substr(at_, nextLf_ - at_);
      at_ = nextLf_ + 1;
      return true;
    }
    const auto end = static_cast<std::size_t>(cr - text_.data());
    line = text_.substr(at_, end - at_);
    at_ = end + (end + 1 == nextLf_ ? 2 : 1);
    return true;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t nextLf_;  // where the next LF is, or the end
};

}  // namespace spelling
