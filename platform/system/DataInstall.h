#pragma once
// The installation step: the data folder ($XDG_DATA_HOME/TWZip, mode 0700)
// with an empty UTF-16LE "config.ini" in it.
#include <string>

namespace tw {

// Creates an empty UTF-16LE text file (the byte-order mark FF FE) when
// nothing exists at the path; never truncates or replaces an existing one.
// True when the file was created.
bool CreateEmptyUtf16File(const std::string& path);
// Creates what is missing of the data folder and its "config.ini", and makes
// the folder private (MakePrivateFolder); true when both exist afterwards.
// Existing files are left as they are.
bool InstallDataFolder();

}  // namespace tw
