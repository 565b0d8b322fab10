#include "files/spelling/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace spelling {

WholeFile ReadWholeFile(const std::string& path, const std::function<bool()>& serve) {
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  WholeFile file;
  const auto fail = [&file](int error, const char* reason = nullptr) {
    file.error = error;
    file.reason = reason != nullptr ? reason : std::strerror(error);
  };
  // Not blocking: opening a pipe with no writer would otherwise hang.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    fail(errno);
    return file;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    fail(errno);
  } else if (S_ISDIR(st.st_mode)) {
    fail(EISDIR);
  } else if (!S_ISREG(st.st_mode)) {
    fail(EINVAL, "it is not a regular file");
  } else {
    file.bytes.reserve(static_cast<std::size_t>(st.st_size));
    for (;;) {
      const std::size_t at = file.bytes.size();
      file.bytes.resize(at + kBlock);
      const ssize_t n = read(fd, file.bytes.data() + at, kBlock);
      file.bytes.resize(at + (n > 0 ? static_cast<std::size_t>(n) : 0));
      if (n < 0) {
        if (errno == EINTR) continue;
        fail(errno);
        break;
      }
      if (n == 0) break;
      if (serve && !serve()) {
        file.stopped = true;
        break;
      }
    }
  }
  close(fd);
  return file;
}

}  // namespace spelling
