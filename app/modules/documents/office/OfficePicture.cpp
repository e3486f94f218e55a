/*
 * Recognises JPEG and PNG pictures by extension, starts the image library once per process, and
 * recompresses one picture on disk. RecompressOfficePicture writes the new copy beside the picture
 * under a random suffix, then renames it over the original only when it is not larger. On any
 * failure it deletes the copy and leaves the original untouched. It calls EnsureImageLibrary
 * itself, so the library starts on the first picture rather than up front.
 */
#include "app/modules/documents/office/OfficePicture.h"

#include <cstdio>
#include <cwctype>
#include <memory>

#include "app/core/files/AppFolders.h"
#include "app/core/files/FileOps.h"
#include "app/core/files/FolderOps.h"
#include "app/core/files/OsPath.h"
#include "app/core/files/PathText.h"
#include "app/core/text/TextUtil.h"
#include "app/modules/documents/office/OfficeStrength.h"
#include "platform/image/ImageLibrary.h"

using namespace tw::core;

namespace tw::modules::documents {

namespace {

// Takes everything from the last dot, lowercased, but only when that dot comes after the last
// slash or backslash: "x/Photo.JPG" gives ".jpg", and "a.b/c" gives empty.
std::wstring LowerExtension(const std::wstring& path) {
  const auto slash = path.find_last_of(L"/\\");
  const auto dot = path.rfind(L'.');
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return {};
  std::wstring ext = path.substr(dot);
  for (auto& c : ext) c = static_cast<wchar_t>(std::towlower(c));
  return ext;
}

void RemoveFile(const std::string& path) { std::remove(path.c_str()); }

}  // namespace

bool IsOfficePicture(const std::wstring& path) {
  const std::wstring ext = LowerExtension(path);
  return ext == L".jpg" || ext == L".jpeg" || ext == L".png";
}

bool EnsureImageLibrary() {
  // A function-local static, so the lambda runs once even when several pool threads arrive
  // together. A failed start is remembered too: later calls return false without trying again.
  static const bool ready = [] {
    std::wstring program;
    if (!GetModuleFilePath(program)) program.clear();
    const std::wstring cache = GetImageCacheDir();
    if (!cache.empty()) CreateFolderPath(cache);
    const auto programOs = ToOsPath(program);
    const auto cacheOs = ToOsPath(cache);
    // A path that cannot be converted is passed as an empty string; only a return of 0 counts as
    // started.
    return image::OnInitMagick(programOs ? programOs->c_str() : "", cacheOs ? cacheOs->c_str() : "") == 0;
  }();
  return ready;
}

bool RecompressOfficePicture(const std::wstring& picture, int strength) {
  // Only '/' is searched here, so the picture path must use forward slashes and have a dot after
  // its last one.
  const auto slash = picture.find_last_of(L'/');
  const auto dot = picture.rfind(L'.');
  if (slash == std::wstring::npos || dot == std::wstring::npos || dot < slash) return false;
  // "/job/word/media/image1.png" becomes "/job/word/media/image1_<16 random chars>.png", keeping
  // the extension.
  const std::wstring temp = picture.substr(0, dot) + L"_" + RandomAlnumString(16) + picture.substr(dot);
  const auto source = ToOsPath(picture);
  const auto target = ToOsPath(temp);
  // Every check is made before anything is written, so an early false leaves no file behind.
  if (!source || !target || !EnsureImageLibrary()) return false;

  const bool png = LowerExtension(picture) == L".png";
  image::ImgZipParam param{};
  param.Reset();
  if (!png) std::snprintf(param.formatName, sizeof param.formatName, "%s", "JPEG");
  param.quality = OfficePictureQuality(strength, png);
  param.width = -1;
  param.height = -1;
  std::unique_ptr<image::IImgZip> zip(image::CreateImgZip(png ? image::kImgZipPng : image::kImgZipJpegBmp));
  if (!zip) return false;
  zip->SetParam(param);
  // A throw from the library is caught here so that the partial copy is removed, not left in the
  // package.
  try {
    if (zip->Compress(source->c_str(), target->c_str()) != 0) {
      RemoveFile(*target);
      return false;
    }
  } catch (...) {
    RemoveFile(*target);
    return false;
  }
  const std::uint64_t before = GetFileSizeByPath(picture);
  const std::uint64_t after = GetFileSizeByPath(temp);
  // An equal size still replaces the original, and a failed rename keeps it.
  if (before < after || std::rename(target->c_str(), source->c_str()) != 0) {
    RemoveFile(*target);
    return false;
  }
  return true;
}

}  // namespace tw::modules::documents
