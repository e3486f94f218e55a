#include "app/modules/imagegif/CiImgCompressor.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

#include "app/core/files/FileOps.h"
#include "app/core/files/PathText.h"
#include "app/core/files/OsPath.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/modules/imagegif/CiCmpsParam.h"
#include "app/modules/imagegif/CiImgItem.h"
#include "app/modules/imagegif/PictureCause.h"
#include "platform/image/FormatName.h"

using namespace tw::core;

namespace tw::modules::imagegif {

using tw::image::PictureFailure;

namespace {

// The format family a file's extension names ("jpeg" and "jpg" are one).
std::string FormatOfExtension(const std::wstring& path) {
  return tw::image::NormaliseFormatName(WideToUtf8(GetFileExtension(path)));
}

}  // namespace

CiImgCompressor::CiImgCompressor() {
  jpegBmpParam_.Reset();
  pngParam_.Reset();
}

void CiImgCompressor::Prepare(const CiCmpsParam& settings, const CiImgItem& item,
                              tw::image::IMonitorProgress* progress) {
  mode_ = settings.mode;
  const int itemWidth = static_cast<int>(item.width);
  const int itemHeight = static_cast<int>(item.height);
  int width = itemWidth;
  int height = itemHeight;
  double factor = 0.5;
  targetSize_ = 0;
  switch (mode_) {
    case 0:
      factor = settings.fast_quality == 1 ? 0.3 : settings.fast_quality == 2 ? 0.7 : 0.5;
      break;
    case 1: {
      // Divided in single precision on purpose: 0.7 and 0.9 land just below
      // their decimal values, which the quality table relies on.
      const float strength = static_cast<float>(std::max(100 - settings.ratio_quality, 1)) / 100.0f;
      factor = static_cast<double>(strength);
      // A fraction; the settings file may hold anything, and the products
      // become ints.
      const double ratio = std::clamp(settings.ratio_size, 0.0, 1.0);
      const double w = std::trunc(static_cast<double>(itemWidth) * ratio);
      const double h = std::trunc(static_cast<double>(itemHeight) * ratio);
      if (w < 1 || h < 1) {
        width = 1;
        height = 1;
      } else {
        width = static_cast<int>(w);
        height = static_cast<int>(h);
      }
      break;
    }
    case 2:
      width = settings.pixel_width;
      height = settings.pixel_height;
      break;
    case 3:
      targetSize_ = static_cast<int>(settings.filesize);
      break;
    default:
      break;
  }
  resized_ = width != itemWidth || height != itemHeight;
  for (tw::image::ImgZipParam* block : {&jpegBmpParam_, &pngParam_}) {
    block->width = width == itemWidth ? -1 : width;
    block->height = height == itemHeight ? -1 : height;
    block->progress = progress;
  }
  const int quality = static_cast<int>(std::trunc(baseQuality_ * factor));
  pngParam_.quality = quality;
  if (item.format != L"BMP") jpegBmpParam_.quality = std::max(quality, 1);
}

bool CiImgCompressor::Fail(const std::wstring& text, const std::wstring& target, tw::image::PictureFailure failure) {
  errorText_ = text;
  failure_ = failure;
  // The reserved output is a file; never remove more than that.
  if (const std::optional<std::string> os = ToOsPath(target); os && !os->empty()) ::unlink(os->c_str());
  return false;
}

bool CiImgCompressor::Compress(const std::wstring& source, const std::wstring& target, const std::wstring& format) {
  errorText_.clear();
  failure_ = tw::image::PictureFailure::kNone;
  if (!PathExists(source)) return Fail(TrText(L"源文件不存在"), target, tw::image::PictureFailure::kFile);

  int kind = tw::image::kImgZipJpegBmp;
  tw::image::ImgZipParam param;
  if (format == L"BMP") {
    param = jpegBmpParam_;
    std::strcpy(param.formatName, "BMP");
    param.isBmp = 1;
    param.targetSize = 0;
  } else if (format == L"PNG") {
    kind = tw::image::kImgZipPng;
    param = pngParam_;
    param.targetSize = static_cast<std::uint32_t>(targetSize_);
  } else {
    param = jpegBmpParam_;
    std::strcpy(param.formatName, "JPEG");
    param.targetSize = static_cast<std::uint32_t>(targetSize_);
  }

  const std::shared_ptr<tw::image::IImgZip> zip(tw::image::CreateImgZip(kind));
  if (!zip) return Fail(PictureFailureWords(PictureFailure::kFailed), target, PictureFailure::kFailed);
  zip->SetParam(param);
  const std::optional<std::string> sourceOs = ToOsPath(source);
  const std::optional<std::string> targetOs = ToOsPath(target);
  if (!sourceOs || !targetOs) return Fail(PictureFailureWords(PictureFailure::kFile), target, PictureFailure::kFile);
  if (zip->Compress(sourceOs->c_str(), targetOs->c_str()) != 0) {
    // The library's own text is English: the row says the cause in its words.
    const PictureFailure failure = zip->GetFailure();
    return Fail(PictureFailureWords(failure), target, failure);
  }
  // Sizes count in every mode but an explicit new pixel size, which the
  // source's bytes could not honour.
  if (mode_ == 2 && resized_) return true;

  const std::uint64_t sourceSize = GetFileSizeByPath(source);
  const std::uint64_t outputSize = GetFileSizeByPath(target);
  if (sourceSize >= outputSize) return true;
  if (FormatOfExtension(source) == FormatOfExtension(target)) {
    // No gain in the same format: the source itself is the best result.
    if (CopyFileReplace(source, target)) return true;
    return Fail(PictureFailureWords(PictureFailure::kFile), target, PictureFailure::kFile);
  }
  return Fail(PictureFailureWords(PictureFailure::kNotSmaller), target, PictureFailure::kNotSmaller);
}

std::wstring CiImgCompressor::OutputExtension(const std::wstring& format) {
  if (format == L"BMP") return L"bmp";
  if (format == L"PNG") return L"png";
  return L"jpg";
}

}  // namespace tw::modules::imagegif
