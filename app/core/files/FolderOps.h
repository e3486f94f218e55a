#pragma once
// Creating folders and reserving free names. Every folder chain the process
// creates goes through one lock, so two threads building overlapping chains
// never see each other's half-made state. Names are reserved by exclusive
// creation, which also holds against other processes.
#include <string>

namespace tw::core {

// Creates the folder and every missing parent; true when it is a folder afterwards.
bool CreateFolderPath(const std::wstring& path);
// 0 on success or when the folder exists, 22 for a null path, -1 on failure.
int CreateDirRecursive(const wchar_t* path);
// Creates one level unless the path is an existing folder.
void EnsureFolder(const std::wstring& path);
// The path itself, or the first "path(N)" (N from 0) where no file is in the
// way; created when missing (one level) and returned with a trailing "/".
// Empty for an empty path.
std::wstring PrepareFolder(const std::wstring& path);
// The name the media modules use for PrepareFolder.
inline std::wstring MakeUniqueFolder(const std::wstring& path) { return PrepareFolder(path); }
// "folder/title.ext", else "folder/title_N.ext" (N = 1 ... 65534), reserved
// as a new empty file; empty when no name is free, a name would reach 260
// UTF-16 units, or creation fails for any reason other than "exists".
std::wstring MakeUniqueFilePath(const std::wstring& folder, const std::wstring& title, const std::wstring& extension);
// Whether a file can be created in the folder (a probe file is made and removed).
bool TestFolderWritable(const std::wstring& folder);
bool IsFolderWritable(bool useFirst, const std::wstring& first, const std::wstring& second);

}  // namespace tw::core
