#include "spelling/InputConversion.h"

#include <cstring>

namespace spelling {

void InputConversion::Add(std::string_view from, std::string_view to) {
  table_.Add(from, to);
  if (!from.empty() && from.front() == '_') from.remove_prefix(1);
  if (!from.empty() && from.back() == '_') from.remove_suffix(1);
  if (from.empty() || from == to) return;
  std::uint32_t& first = firstWith_[static_cast<unsigned char>(from.front())];
  if (first == kNone) {
    ++firstBytes_;
    onlyFirst_ = from.front();
  }
  from_.emplace_back(from);
  sameFirst_.push_back(first);
  first = static_cast<std::uint32_t>(from_.size() - 1);
}

bool InputConversion::ChangesSome(std::string_view form) const {
  // Most tables begin all their patterns with one byte (of an apostrophe or
  // a ligature): a form without it is left as it is.
  if (firstBytes_ == 1 && std::memchr(form.data(), onlyFirst_, form.size()) == nullptr) {
    return false;
  }
  for (std::size_t i = 0; i < form.size(); ++i) {
    std::uint32_t p = firstWith_[static_cast<unsigned char>(form[i])];
    if (p == kNone) continue;
    const std::string_view rest = form.substr(i);
    for (; p != kNone; p = sameFirst_[p]) {
      if (rest.substr(0, from_[p].size()) == from_[p]) return true;
    }
  }
  return false;
}

}  // namespace spelling
