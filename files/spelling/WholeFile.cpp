#include "files/spelling/WholeFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace spelling {

WholeFile::WholeFile(const std::string& path) {
  const auto fail = [this](int error, const char* reason = nullptr) {
    error_ = error;
    reason_ = reason != nullptr ? reason : std::strerror(error);
  };
  // Not blocking: opening a pipe with no writer would otherwise hang.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    fail(errno);
    return;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    fail(errno);
  } else if (S_ISDIR(st.st_mode)) {
    fail(EISDIR);
  } else if (!S_ISREG(st.st_mode)) {
    fail(EINVAL, "it is not a regular file");
  } else if (st.st_size > 0) {
    void* p = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) {
      fail(errno);
    } else {
      data_ = static_cast<const char*>(p);
      size_ = static_cast<std::size_t>(st.st_size);
      mapped_ = true;
      // A file that cannot be read fails here rather than with a signal
      // later: its first page is asked for now.
      char first;
      if (pread(fd, &first, 1, 0) < 0) fail(errno);
    }
  }
  close(fd);
}

WholeFile::~WholeFile() {
  if (mapped_) munmap(const_cast<char*>(data_), size_);
}

}  // namespace spelling
