#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// WholeFile: a whole file's bytes, read into memory of its own in large
// blocks. A copy rather than a mapping of the file: a mapped file that
// shrinks while it is being read ends the program with a signal, and the
// reader keeps pointers into the bytes for the whole load. A file that
// changes while it is read (its size or its time of change differ after the
// read from before it) is an error of its own, Changed(), rather than a mix
// of old and new bytes. Only regular files are taken (a pipe or a device
// could block or never end). Errors are returned, never thrown.
namespace spelling {

class WholeFile {
 public:
  // `serve` is called after each block read (a few hundred kilobytes), so
  // that a window can serve its events; when it returns false the reading
  // stops there, and Stopped() says so.
  WholeFile(const std::string& path, const std::function<bool()>& serve);

  std::string_view Bytes() const { return {data_.get(), size_}; }
  int Error() const { return error_; }                   // errno of the failure, 0 when read
  const std::string& Reason() const { return reason_; }  // the failure in words
  bool Changed() const { return changed_; }
  bool Stopped() const { return stopped_; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  int error_ = 0;
  std::string reason_;
  bool changed_ = false;
  bool stopped_ = false;
};

}  // namespace spelling
