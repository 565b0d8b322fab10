/*
 * Maps a stat mode to a refusal: none for regular files, EISDIR for folders, EINVAL otherwise.
 */
#include "support/RegularFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

FileRefusal RefuseUnlessRegular(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return {EISDIR, std::strerror(EISDIR)};
  return {EINVAL, "it is not a regular file"};
}
