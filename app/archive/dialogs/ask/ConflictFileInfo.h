#pragma once
// What the name-conflict dialog shows of one file.
#include <functional>
#include <string>

namespace tw::archive {

struct ConflictFileInfo {
  std::wstring path;
  std::wstring name;  // the whole file name, extension included
  std::wstring time;  // local last-write time without leading zeros: "2024-3-7 9:5:1"
  std::wstring size;  // 1024 steps, "1.5KB"

  // Read from the file; only the path when it cannot be read.
  static ConflictFileInfo ForFile(const std::wstring& path);
};

// The path as it fits in `limit` pixels: whole when it fits, else the longest
// prefix with "..." that fits.
std::wstring FitPathText(const std::wstring& path, int limit, const std::function<int(const std::wstring&)>& width);

}  // namespace tw::archive
