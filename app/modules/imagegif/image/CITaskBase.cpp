/*
 * Reads a picture's size, dimensions and format through the image library for the image tasks. It
 * writes the results both into the caller's item and into the shared list's row for that path. On
 * failure, it records the library's cause and its text, and removes the row from the list.
 */
#include "app/modules/imagegif/image/CITaskBase.h"

#include <memory>
#include <optional>

#include "app/core/files/FileOps.h"
#include "app/core/files/OsPath.h"
#include "app/core/text/SizeFormat.h"
#include "app/core/text/TextUtil.h"
#include "app/modules/imagegif/CiImgItemList.h"
#include "app/modules/imagegif/PictureCause.h"
#include "platform/base/WideFormat.h"
#include "platform/image/ImageLibrary.h"

using namespace tw::core;

namespace tw::modules::imagegif {

namespace {
// Lets unique_ptr hand the converter back through the library's own release function on every
// return path.
struct ConvertRelease {
  void operator()(tw::image::IImgConvert* c) const { tw::image::ReleaseImgConvert(c); }
};
}  // namespace

bool CITaskBase::ReadImageInfo(CiImgItem& item) {
  std::unique_ptr<tw::image::IImgConvert, ConvertRelease> convert(tw::image::CrceateImgConvert());
  tw::image::ImgInfo info;
  // ok is cleared first, so a ReadInfo that returns true without setting ok still counts as a
  // failure.
  info.ok = 0;
  const std::optional<std::string> os = ToOsPath(item.path);
  const bool ok = convert && os && convert->ReadInfo(&info, os->c_str(), 0, 0) && info.ok != 0;
  if (!ok) {
    // No OS form of the path gives kFile. A converter that exists reports its own cause. A
    // converter that could not be created gives kFailed.
    failure_ = !os ? tw::image::PictureFailure::kFile
               : convert ? convert->GetFailure()
                         : tw::image::PictureFailure::kFailed;
    errorText_ = PictureFailureWords(failure_);
    if (list_) list_->Remove(item.path);
    return false;
  }
  item.sizeText = FormatFileSize(GetFileSizeByPath(item.path));
  item.width = info.width;
  item.height = info.height;
  // Shown as width*height, for example "800*600".
  item.dimensionText = tw::FormatWide(L"%d*%d", static_cast<int>(info.width), static_cast<int>(info.height));
  // The last byte is forced to NUL so the conversion stops inside the buffer even when the library
  // filled it completely.
  info.formatName[sizeof info.formatName - 1] = '\0';
  item.format = Utf8ToWide(info.formatName);
  item.infoLoaded = 1;
  // The row is looked up by path, so rows added or removed since the read still find the right
  // item.
  if (list_) list_->SetImageInfo(item.path, item);
  return true;
}

}  // namespace tw::modules::imagegif
