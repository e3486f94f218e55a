/*
 * Fills a file record from statx and stat, turning each timestamp into local calendar fields, and
 * derives folder, title and a size text from the stored path and size; the getters read only what
 * Load or a caller put into the fields.
 */
#include "app/core/files/CFileInfo.h"

#include <ctime>
#include <fcntl.h>
#include <sstream>

#include "app/core/files/OsPath.h"

namespace tw::core {

namespace {

LocalSystemTime ToLocalSystemTime(std::int64_t seconds, std::int64_t nanoseconds) {
  LocalSystemTime out;
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  // When the time cannot be converted the record stays all zero.
  if (::localtime_r(&t, &tm) == nullptr) return out;
  out.wYear = static_cast<std::uint16_t>(tm.tm_year + 1900);
  out.wMonth = static_cast<std::uint16_t>(tm.tm_mon + 1);
  out.wDayOfWeek = static_cast<std::uint16_t>(tm.tm_wday);
  out.wDay = static_cast<std::uint16_t>(tm.tm_mday);
  out.wHour = static_cast<std::uint16_t>(tm.tm_hour);
  out.wMinute = static_cast<std::uint16_t>(tm.tm_min);
  out.wSecond = static_cast<std::uint16_t>(tm.tm_sec);
  // Only whole milliseconds are kept: 123456789 ns gives 123.
  out.wMilliseconds = static_cast<std::uint16_t>(nanoseconds / 1000000);
  return out;
}

}  // namespace

bool CFileInfo::Load(const std::wstring& filePath) {
  // The path is stored before any check, so it changes even when loading fails.
  path = filePath;
  const auto os = ToOsPath(filePath);
  if (!os || os->empty()) return false;
  struct statx sx{};
  if (::statx(AT_FDCWD, os->c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  if (::stat(os->c_str(), &findData) != 0) return false;
  // File systems without a birth time report the status-change time instead.
  const statx_timestamp born = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime;
  creationTime = ToLocalSystemTime(born.tv_sec, born.tv_nsec);
  accessTime = ToLocalSystemTime(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
  writeTime = ToLocalSystemTime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
  // A folder's size is reported as 0, whatever the file system says of it.
  size = S_ISDIR(sx.stx_mode) ? 0 : sx.stx_size;
  return true;
}

std::wstring CFileInfo::GetFolder() const {
  std::size_t cut = path.rfind(L'/');
  // A backslash is looked for only when there is no forward slash: "a\b" gives "a", "file" gives
  // an empty text.
  if (cut == std::wstring::npos) cut = path.rfind(L'\\');
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

std::wstring CFileInfo::GetTitle() const {
  const std::size_t slash = path.find_last_of(L"/\\");
  std::wstring title = slash == std::wstring::npos ? path : path.substr(slash + 1);
  // Only the last dot is cut: "x.tar.gz" gives "x.tar".
  if (const std::size_t dot = title.rfind(L'.'); dot != std::wstring::npos) title.resize(dot);
  return title;
}

std::wstring CFileInfo::GetSizeText() const {
  static const wchar_t* const kUnits[] = {L"B", L"KB", L"MB", L"GB", L"TB"};
  double value = static_cast<double>(size);
  int unit = 0;
  // Stops at TB, so larger sizes stay above 1024; 3221225472 bytes divides three times to 3,
  // giving "3GB".
  while (value >= 1024 && unit < 4) {
    value /= 1024;
    ++unit;
  }
  std::wostringstream out;
  // The classic locale keeps the decimal point a '.' whatever the process locale is.
  out.imbue(std::locale::classic());
  out << value << kUnits[unit];
  return out.str();
}

}  // namespace tw::core
