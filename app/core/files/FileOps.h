#pragma once
// Silent file operations: no confirmation, no error window, no trash.
// Deletion refuses an empty, relative or root path, so a mistaken caller
// cannot wipe more than it named. Links are removed or copied as links,
// never followed into.
#include <cstdint>
#include <string>
#include <vector>

namespace tw::core {

bool DeleteFolder(const std::wstring& path);
bool ShellDeleteFile(const std::wstring& path);
// A target that is an existing folder receives the source inside it;
// anything else at the target is replaced, a file only by a whole copy
// renamed over it. Folders are copied recursively, files with their time and
// with their mode where the file system can store one. A move to another
// file system copies, and removes the source only once the copy is whole.
bool ShellCopyFile(const std::wstring& from, const std::wstring& to);
bool ShellMoveFile(const std::wstring& from, const std::wstring& to);
// Replaces a file or link at the target with a copy of a regular file: the
// copy is written beside the target and renamed over it, so a failed copy
// leaves the old file as it was. A folder at the target is refused and left
// as it is. The copy gets the source's mode where the file system can store
// it, and the time of the copy or the source's.
enum class CopyTime { Now, Source };
bool CopyFileReplace(const std::wstring& from, const std::wstring& to, CopyTime time = CopyTime::Now);

// Appends a file's path, or every file below a folder (depth first, in the
// order the file system lists them); links to folders are not entered. One
// folder is open at a time, however deep the tree. False when the path is
// missing or some folder of the tree could not be read (the rest is listed).
bool CollectFiles(const wchar_t* path, std::vector<std::wstring>& files);
// Deletes the image library's "magick-*" temporary files in one folder.
void DeleteMagickTempFiles(const std::wstring& folder);
// The absolute form of a path: a relative one is taken from the process's
// current folder.
std::wstring AbsolutePath(const std::wstring& path);
// Bytes the calling user may still write on the file system that holds an
// absolute path (its nearest existing folder; blocks reserved for root do not
// count); the largest value when that file system does not tell its size; 0
// for a relative path or on failure.
std::uint64_t GetDiskFreeBytes(const std::wstring& path);
// Size of a plain file; 0 when there is none.
std::uint64_t GetFileSizeByPath(const std::wstring& path);

}  // namespace tw::core
