#pragma once
// One file's facts: its three times in local time, its size and path.
#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace tw::core {

// Calendar fields of a local time, laid out as the system-time record.
struct LocalSystemTime {
  std::uint16_t wYear = 0;
  std::uint16_t wMonth = 0;
  std::uint16_t wDayOfWeek = 0;
  std::uint16_t wDay = 0;
  std::uint16_t wHour = 0;
  std::uint16_t wMinute = 0;
  std::uint16_t wSecond = 0;
  std::uint16_t wMilliseconds = 0;
};

class CFileInfo {
 public:
  // False when nothing is found at the path; the times then stay as they were.
  bool Load(const std::wstring& path);
  std::wstring GetFolder() const;
  std::wstring GetTitle() const;
  // The size in the largest unit (at most TB) reached by dividing by 1024: "1.5KB".
  std::wstring GetSizeText() const;
  LocalSystemTime GetWriteTime() const { return writeTime; }

  LocalSystemTime creationTime;
  LocalSystemTime accessTime;
  LocalSystemTime writeTime;
  std::uint64_t size = 0;
  std::wstring path;
  struct stat findData{};  // raw data of the last load
};

}  // namespace tw::core
