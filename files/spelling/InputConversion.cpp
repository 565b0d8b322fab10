#include "files/spelling/InputConversion.h"

namespace spelling {

void InputConversion::Add(std::string from, std::string to) {
  if (!from.empty() && from.front() == '_') from.erase(0, 1);
  if (!from.empty() && from.back() == '_') from.pop_back();
  if (from.empty() || from == to) return;
  firstByte_[static_cast<unsigned char>(from.front())] = true;
  from_.push_back(std::move(from));
}

bool InputConversion::Changes(std::string_view form) const {
  if (from_.empty()) return false;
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
