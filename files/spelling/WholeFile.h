#pragma once

#include <functional>
#include <string>

// WholeFile: a whole file read into memory, a block at a time, with a call of
// `serve` between blocks so that a window is served while a large or slow
// file comes in. Only regular files are read (a pipe or a device could block
// or never end). Errors are returned, never thrown.
namespace spelling {

struct WholeFile {
  std::string bytes;
  int error = 0;         // errno of the failure, 0 when read whole
  std::string reason;    // the failure in words, for a message
  bool stopped = false;  // `serve` returned false: `bytes` holds what came so far
};

WholeFile ReadWholeFile(const std::string& path, const std::function<bool()>& serve);

}  // namespace spelling
