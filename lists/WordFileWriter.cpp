#include "lists/WordFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "lists/FileName.h"
#include "support/RegularFile.h"

namespace {

// Why a step failed: the system's error number, or a reason of our own.
struct Failure {
  int error = 0;
  const char* reason = nullptr;
  const char* context = nullptr;  // what was being done, when the reason alone would mislead
};

std::string Message(const std::string& fileName, const Failure& f) {
  std::string text = "Could not save the found words to \"" + fileName + "\": ";
  std::string reason = f.reason != nullptr ? f.reason : std::strerror(f.error);
  if (f.context != nullptr) {
    text += f.context;
    text += " (" + reason + ")";
  } else {
    text += reason;
  }
  return text + ".";
}

std::string Folder(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Follows symbolic links in the last part of `path` (as opening it would), so
// the file a link names is replaced rather than the link itself. A dangling
// link yields the path it names, which is then created.
bool ResolveLinks(std::string& path, Failure& failure) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) return true;
      failure.error = errno;
      return false;
    }
    if (!S_ISLNK(st.st_mode)) return true;
    std::vector<char> target(static_cast<std::size_t>(std::max<off_t>(st.st_size, 255)) + 1);
    ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
      failure.error = n < 0 ? errno : ENAMETOOLONG;
      return false;
    }
    std::string next(target.data(), static_cast<std::size_t>(n));
    path = (next.empty() || next[0] == '/') ? next : Folder(path) + "/" + next;
  }
  failure.error = ELOOP;
  return false;
}

bool WriteAll(int fd, const char* data, std::size_t size, Failure& failure) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      failure.error = errno;
      return false;
    }
    if (n == 0) {  // no progress and no reason given: do not spin
      failure.error = EIO;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Creates a new, empty file next to `target` with a name no one else uses.
// New files get the usual mode (the umask and the folder's default ACL apply);
// a replacement starts private and is given the old file's bits afterwards.
int CreateTemporary(const std::string& target, mode_t mode, std::string& tempName,
                    Failure& failure) {
  static unsigned counter = 0;
  // Leave room for the prefix and suffix within a file name's 255 bytes.
  const std::string stem =
      Folder(target) + "/." + std::string(FileName(target).substr(0, 200)) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long mix = static_cast<unsigned long long>(now.tv_nsec) ^
                             (static_cast<unsigned long long>(getpid()) << 32) ^
                             (static_cast<unsigned long long>(++counter) * 0x9E3779B97F4A7C15ULL);
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "%012llx.tmp", mix & 0xFFFFFFFFFFFFULL);
    tempName = stem + suffix;
    int fd = open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  failure.error = errno;
  failure.context = "cannot create a file in its folder";
  return -1;
}

}  // namespace

// Hands a WordLines for `fd` to `words` and writes what is left in it: 0, or
// the system's error number of the write that failed.
struct WordFile {
  static int Write(int fd, const WordSource& words) {
    WordLines lines(fd);
    words(lines);
    lines.Flush();
    return lines.error_;
  }
};

namespace {

// Whether the file at `target` may be replaced: none is there, or a regular
// file that may be written. `exists` says whether there is one, and `old`
// holds its status then.
bool MayReplace(const std::string& target, struct stat& old, bool& exists, Failure& failure) {
  exists = stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) {
    failure.error = errno;
    return false;
  }
  if (!exists) return true;
  if (const FileRefusal no = RefuseUnlessRegular(old.st_mode); no.error != 0) {
    failure.error = no.error;
    failure.reason = no.reason;
    return false;
  }
  // A file its owner made read-only stays as it is, though the folder
  // would let us put a new one in its place.
  if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    failure.error = errno;
    return false;
  }
  return true;
}

// Gives the new file `fd` the owner of the file it replaces, `old`, where the
// system allows, and its permission bits.
bool TakeOverOwnerAndMode(int fd, const struct stat& old, Failure& failure) {
  // Owner first: changing it clears the set-id bits that fchmod then restores.
  if (old.st_uid != geteuid() || old.st_gid != getegid()) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Only the superuser may give a file away: the new file stays ours.
    }
  }
  if (fchmod(fd, old.st_mode & 07777) != 0) {
    failure.error = errno;
    return false;
  }
  return true;
}

// Writes the words to `fd` and flushes them to disk.
bool WriteAndSync(int fd, const WordSource& words, Failure& failure) {
  failure.error = WordFile::Write(fd, words);
  if (failure.error != 0) return false;
  if (fsync(fd) != 0 && errno != EINVAL) {  // EINVAL: this file system cannot sync
    failure.error = errno;
    return false;
  }
  return true;
}

// Makes a rename in `folder` durable. The file is already in place, so a
// folder that cannot be synced is no reason to report a failure.
void SyncFolder(const std::string& folder) {
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

bool Save(const std::string& fileName, const WordSource& words, Failure& failure) {
  std::string target = fileName;
  if (!ResolveLinks(target, failure)) return false;
  struct stat old;
  bool exists = false;
  if (!MayReplace(target, old, exists, failure)) return false;

  std::string tempName;
  int fd = CreateTemporary(target, exists ? S_IRUSR | S_IWUSR : 0666, tempName, failure);
  if (fd < 0) return false;
  bool ok = (!exists || TakeOverOwnerAndMode(fd, old, failure)) && WriteAndSync(fd, words, failure);
  if (close(fd) != 0 && ok) {
    failure.error = errno;
    ok = false;
  }
  if (ok && rename(tempName.c_str(), target.c_str()) != 0) {
    failure.error = errno;
    ok = false;
  }
  if (!ok) {
    unlink(tempName.c_str());
    return false;
  }
  SyncFolder(Folder(target));
  return true;
}

}  // namespace

std::string WriteWordFile(const std::string& fileName, const WordSource& words) {
  Failure failure;
  if (Save(fileName, words, failure)) return {};
  return Message(fileName, failure);
}

void WordLines::Flush() {
  Failure failure;
  if (error_ == 0 && !WriteAll(fd_, buffer_.data(), buffer_.size(), failure)) {
    error_ = failure.error;
  }
  buffer_.clear();
}
