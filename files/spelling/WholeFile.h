#pragma once

#include <functional>
#include <string>
#include <string_view>

// WholeFile: a whole file's bytes, mapped from the system's file cache
// rather than copied: reading a spelling dictionary then costs no fresh
// memory of its own. Only regular files are taken (a pipe or a device could
// block or never end). Errors are returned, never thrown.
namespace spelling {

class WholeFile {
 public:
  explicit WholeFile(const std::string& path);
  ~WholeFile();
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  std::string_view Bytes() const { return {data_, size_}; }
  int Error() const { return error_; }                   // errno of the failure, 0 when read
  const std::string& Reason() const { return reason_; }  // the failure in words

 private:
  const char* data_ = "";
  std::size_t size_ = 0;
  bool mapped_ = false;
  int error_ = 0;
  std::string reason_;
};

}  // namespace spelling
