#pragma once
// The program's folders. The common application-data folder is the user's
// XDG data home; the data folder "TWZip" inside it holds config.ini and the
// work folders. Each returns an empty text when the folder is unknown.
#include <string>

namespace tw::core {

std::wstring GetCommonAppDataDir();   // without a trailing separator
std::wstring GetCommonAppDataPath();  // with a trailing separator
std::wstring GetDesktopDir();         // without a trailing separator
std::wstring GetDataDir();            // ".../TWZip/", with a trailing separator
// The picture library's temporary files and resource policy, without a
// trailing separator.
std::wstring GetImageCacheDir();
// The running program's own file; false when it cannot be found.
bool GetModuleFilePath(std::wstring& path);

}  // namespace tw::core
