/*
 * Converts the platform's known folders to wide paths and derives the data and image-cache folders
 * from the data home; an unknown base gives an empty text (or false), never a bare suffix.
 */
#include "app/core/files/AppFolders.h"

#include "app/core/files/OsPath.h"
#include "platform/base/KnownFolders.h"

namespace tw::core {

std::wstring GetCommonAppDataDir() {
  const std::string dir = tw::DataHomeDir();
  return dir.empty() ? std::wstring() : FromOsPath(dir);
}

std::wstring GetCommonAppDataPath() {
  std::wstring dir = GetCommonAppDataDir();
  // An empty folder stays empty rather than becoming "/".
  if (!dir.empty() && dir.back() != L'/') dir += L'/';
  return dir;
}

std::wstring GetDesktopDir() {
  const std::string dir = tw::DesktopDir();
  return dir.empty() ? std::wstring() : FromOsPath(dir);
}

std::wstring GetDataDir() {
  const std::wstring common = GetCommonAppDataDir();
  if (common.empty()) return {};
  return common + L"/TWZip/";
}

std::wstring GetImageCacheDir() {
  const std::wstring data = GetDataDir();
  // The data folder already ends in '/', so no separator is added here.
  return data.empty() ? std::wstring() : data + L"module-image/cache";
}

bool GetModuleFilePath(std::wstring& path) {
  const std::string self = tw::ProgramPath();
  if (self.empty()) return false;
  path = FromOsPath(self);
  return true;
}

}  // namespace tw::core
