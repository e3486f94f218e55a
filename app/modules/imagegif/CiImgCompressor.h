#pragma once
// Turns one source picture into one output file through the picture library:
// decides the compressor kind, the quality, the target size and dimensions,
// and what happens when the result is not smaller than the source. One per
// compression run, used on the task's own thread.
#include <string>

#include "platform/image/ImageLibrary.h"

namespace tw::modules::imagegif {

struct CiCmpsParam;
struct CiImgItem;

class CiImgCompressor {
 public:
  CiImgCompressor();

  // The item must carry the picture information (size and format name).
  void Prepare(const CiCmpsParam& settings, const CiImgItem& item, tw::image::IMonitorProgress* progress);
  // target is already reserved by the caller. True when a usable output
  // exists there; otherwise the error text says why and the target is gone.
  bool Compress(const std::wstring& source, const std::wstring& target, const std::wstring& format);

  const std::wstring& GetErrorText() const { return errorText_; }
  // Why the last Compress returned false, for a row's reason.
  tw::image::PictureFailure GetFailure() const { return failure_; }
  const tw::image::ImgZipParam& GetJpegBmpParam() const { return jpegBmpParam_; }
  const tw::image::ImgZipParam& GetPngParam() const { return pngParam_; }

  // The extension of the file that Compress writes for a format name, so an
  // output never holds one format under another's extension.
  static std::wstring OutputExtension(const std::wstring& format);

 private:
  bool Fail(const std::wstring& text, const std::wstring& target, tw::image::PictureFailure failure);

  int baseQuality_ = 70;
  tw::image::ImgZipParam jpegBmpParam_{};
  tw::image::ImgZipParam pngParam_{};
  std::wstring errorText_;
  tw::image::PictureFailure failure_ = tw::image::PictureFailure::kNone;
  int targetSize_ = 0;
  int mode_ = 0;
  bool resized_ = false;  // Prepare asked for other dimensions than the item's
};

}  // namespace tw::modules::imagegif
