#pragma once
// Path helpers of the launcher. Paths are wide text inside, UTF-8 at the
// system calls.
#include <string>

// The folder part of a path with its trailing "/"; empty when the path has
// no folder part.
std::wstring GetParentFolder(const std::wstring& path);

// The data folder, $XDG_DATA_HOME/TWZip (no trailing slash); empty when unknown.
std::string GetShellDataFolder();

// Creates the folder and its missing parents (mode 0700). 0 when it exists
// afterwards, 22 for an empty path, -1 when a part cannot be created.
int CreateDirectoryTree(const std::string& path);

bool PathExists(const std::wstring& path);
