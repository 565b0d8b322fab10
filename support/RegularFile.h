#pragma once

#include <sys/types.h>

// Which files the program reads or replaces: regular files only. A folder is
// refused with the system's own words for it, and any other special file (a
// pipe, a device, a socket) as not a regular file: reading one could block or
// never end, and replacing one would put a file where it was. It opens and
// examines nothing itself; the caller has the file's mode from stat.
struct FileRefusal {
  int error = 0;                 // an errno standing for the refusal; 0 for none
  const char* reason = nullptr;  // the refusal in words, for a message
};

// Why a file of mode `mode` (stat's st_mode) is refused; error 0 when it is a
// regular file.
FileRefusal RefuseUnlessRegular(mode_t mode);
