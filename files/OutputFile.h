#pragma once

#include <cstdint>
#include <string>

#include "files/FoundList.h"

// WriteWordFile: writes the first `count` words of the found list `words` to the file `fileName`,
// each followed by CR LF, byte for byte, replacing any file of that name.
//
// Nothing is ever lost: the words go to a new file in the same folder, which is
// flushed to disk and only then renamed over the old one, so the old file is
// either replaced whole or left exactly as it was, and a failure leaves no
// temporary file behind. A replaced file keeps its permission bits (and its
// owner, where the system allows). A symbolic link is followed: the file it
// names is replaced and the link stays a link. A folder, a device or any other
// special file is refused, and so is an existing file that may not be written.
//
// Returns an empty string on success, otherwise a message for the user that
// names the file and the reason. It shows nothing and knows nothing of the window.
[[nodiscard]] std::string WriteWordFile(const std::string& fileName, const FoundList& words,
                                        std::int32_t count);
