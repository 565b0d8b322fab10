#pragma once

#include <cstddef>
#include <string_view>

// The part of a path after its last slash: the file's own name, as messages
// show it and as a file's temporary neighbour is named after it. The whole
// path when it has no slash; empty when it ends in one.
inline std::string_view FileName(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}
