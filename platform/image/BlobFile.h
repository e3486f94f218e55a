#pragma once
// Whole-file reads and writes for the picture library. ImageMagick sees only
// the bytes, never a file name.
#include <string>

#include "platform/image/PictureFailure.h"

namespace tw::image {

// Reads a regular file (symbolic links followed, as any program opening a
// file would). kNone, or the cause with a reason in `error` on failure: an
// empty file is damaged, one over maxBytes too large.
PictureFailure ReadWholeFile(const std::string& path, std::string& bytes, std::string& error,
                             std::size_t maxBytes = std::size_t{1} << 30);

// Replaces the content of path; a symbolic link at path is refused rather
// than followed. A partly written file is removed. kNone, or the cause
// (kNoRoom for a full disk) with a reason in `error`.
PictureFailure WriteWholeFile(const std::string& path, const void* data, std::size_t size, std::string& error);

// True when both paths name one existing file.
bool IsSameFile(const std::string& a, const std::string& b);

}  // namespace tw::image
