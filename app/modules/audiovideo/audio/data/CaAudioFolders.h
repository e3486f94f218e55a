#pragma once
// The audio module's working folders and the names of its temporary files.
#include <string>

namespace tw::modules::audiovideo {

// The data folder's "module-audio/" and its "cache/", each with a trailing
// separator; empty when the data folder is unknown.
std::wstring GetModuleAudioDir();
std::wstring GetAudioCacheDir();

// A process-wide counter written in decimal; the first call gives "1".
std::wstring NextTempNumber();

// A free name near `path`: the path itself, else "folder/title_N.ext" with N
// from 0, created as an empty file that holds the name until its writer
// replaces it. Empty when no name could be created (no folder, no rights, a
// name that has no exact OS form).
std::wstring ReserveUniqueFile(const std::wstring& path);

}  // namespace tw::modules::audiovideo
