/*
 * Fills a list item from a path. For camera RAW files it reserves a preview PNG in the image
 * module's data folder by creating an empty file under a free name, and CloseFile later deletes
 * that file.
 */
#include "app/modules/imagegif/CiImgItem.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <string_view>

#include "app/core/files/AppFolders.h"
#include "app/core/files/OsPath.h"
#include "app/core/files/PathText.h"
#include "app/core/text/TextUtil.h"

using namespace tw::core;

namespace tw::modules::imagegif {

namespace {

constexpr std::array<std::wstring_view, 7> kRawExtensions{L"arw", L"crw", L"cr2", L"pef", L"mrw", L"orf", L"nef"};

// Lowers only A to Z; every other character passes through unchanged.
std::wstring AsciiLower(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return text;
}

bool CreateEmptyNew(const std::wstring& path) {
  const std::optional<std::string> os = ToOsPath(path);
  if (!os) return false;
  // O_EXCL makes creation fail when the name already exists, so success means this call now holds
  // the name. The file is closed at once and left empty.
  const int fd = ::open(os->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// A free "title.png" or "title_N.png" (N from 0) in the image module's folder,
// reserved by creating it empty; empty when none could be made.
std::wstring ReservePreviewPath(const std::wstring& title) {
  static std::mutex reserveMutex;
  std::lock_guard lock(reserveMutex);
  const std::wstring folder = GetDataDir() + L"module-image/";
  if (CreateEmptyNew(folder + title + L".png")) return folder + title + L".png";
  for (int n = 0; n < 65535; ++n) {
    const std::wstring candidate = FormatWString(L"%s%s_%d.png", folder, title, n);
    if (CreateEmptyNew(candidate)) return candidate;
    if (!PathExists(candidate)) break;  // not a name clash: the folder is unusable
  }
  return {};
}

}  // namespace

// Starts from a default item, so no field from an earlier path survives. The extension is lowered
// before the RAW check, so IMG.CR2 matches cr2.
void CiImgItem::SetPath(const std::wstring& fullPath) {
  *this = CiImgItem();
  path = fullPath;
  const std::wstring title = GetFileTitle(fullPath);
  const std::wstring extension = GetPathExtension(fullPath);
  // A path without an extension keeps the bare title as its name.
  name = extension.empty() ? title : title + L"." + extension;
  format = AsciiLower(extension);
  if (std::find(kRawExtensions.begin(), kRawExtensions.end(), format) != kRawExtensions.end()) {
    previewPath = ReservePreviewPath(title);
  }
}

void CiImgItem::CloseFile() {
  // Items without a reserved preview do nothing here.
  if (!previewPath.empty()) {
    if (const std::optional<std::string> os = ToOsPath(previewPath)) ::unlink(os->c_str());
  }
}

}  // namespace tw::modules::imagegif
