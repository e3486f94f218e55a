// The MediaInfo library, opened at run time by its file name on first use.
// Without it every query answers an empty text, which the callers read as 0.
#pragma once

#include <string>

namespace tw::engine {

namespace MediaInfoLibrary {

enum StreamKind { kGeneral = 0, kVideo = 1, kAudio = 2 };

// One parameter of one stream of a file, as text.
std::wstring Query(const std::wstring& path, StreamKind kind, const std::wstring& parameter);

}  // namespace MediaInfoLibrary

}  // namespace tw::engine
