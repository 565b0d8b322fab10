#include "files/spelling/InputConversion.h"

#include <cstring>

namespace spelling {

void InputConversion::Add(std::string_view from, std::string_view to) {
  table_.Add(from, to);
  if (!from.empty() && from.front() == '_') from.remove_prefix(1);
  if (!from.empty() && from.back() == '_') from.remove_suffix(1);
  if (from.empty() || from == to) return;
  bool& first = firstByte_[static_cast<unsigned char>(from.front())];
  if (!first) {
    first = true;
    ++firstBytes_;
    onlyFirst_ = from.front();
  }
  from_.emplace_back(from);
}

bool InputConversion::ChangesSome(std::string_view form) const {
  // Most tables begin all their patterns with one byte (of an apostrophe or
  // a ligature): a form without it is left as it is.
  if (firstBytes_ == 1 && std::memchr(form.data(), onlyFirst_, form.size()) == nullptr) {
    return false;
  }
  for (std::size_t i = 0; i < form.size(); ++i) {
    if (!firstByte_[static_cast<unsigned char>(form[i])]) continue;
    const std::string_view rest = form.substr(i);
    for (const std::string& f : from_) {
      if (rest.substr(0, f.size()) == f) return true;
    }
  }
  return false;
}

}  // namespace spelling
