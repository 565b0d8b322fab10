/*
 * Reads a regular file whole into a buffer of its own, in blocks with a serve call between them,
 * and counts a file whose size or modification time differs after the read as changed. On any
 * failure or stop the buffer is dropped, so Bytes() is then empty.
 */
#include "spelling/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "support/RegularFile.h"

namespace spelling {
namespace {

// Bytes read between two calls of serve.
constexpr std::size_t kBlock = std::size_t{256} << 10;

// Size and modification time, to the nanosecond; a rewrite that keeps both passes as unchanged.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

WholeFile::WholeFile(const std::string& path, const std::function<bool()>& serve) {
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
  struct stat before {};
  if (fstat(fd, &before) != 0) {
    fail(errno);
  } else if (const FileRefusal no = RefuseUnlessRegular(before.st_mode); no.error != 0) {
    fail(no.error, no.reason);
  } else {
    const auto expected = static_cast<std::size_t>(before.st_size);
    // One byte more than the file had: a file that grew shows as changed.
    const std::size_t room = expected + 1;
    data_ = std::make_unique_for_overwrite<char[]>(room);
    // Ends at room bytes, end of file, an error or a stop. A 10-byte file gets room 11; an 11th
    // byte read makes size_ 11, unlike expected, so it counts as changed.
    while (size_ < room) {
      const ssize_t n = read(fd, data_.get() + size_, std::min(kBlock, room - size_));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        fail(errno);
        break;
      }
      if (n == 0) break;
      size_ += static_cast<std::size_t>(n);
      // Serve is not asked after the last block, so a file read in full is never marked stopped.
      if (size_ < expected && !serve()) {
        stopped_ = true;
        break;
      }
    }
    struct stat after {};
    if (error_ == 0 && !stopped_ &&
        (size_ != expected || fstat(fd, &after) != 0 || !SameFile(before, after))) {
      changed_ = true;
      fail(EIO, "it changed while it was read");
    }
  }
  close(fd);
  // Partial bytes are dropped, so a failed or stopped read shows none.
  if (error_ != 0 || stopped_) {
    data_.reset();
    size_ = 0;
  }
}

}  // namespace spelling
