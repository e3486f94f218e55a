/*
 * Declares the ImageMagick implementation of IImgConvert, which fills an ImgInfo from a picture's
 * header and keeps the last call's error text and failure kind for the getters.
 */
#pragma once
// IImgConvert over ImageMagick: reads a picture's header.
#include <string>

#include "platform/image/IImgConvert.h"

namespace tw::image {

class CMagickImgConvert : public IImgConvert {
 public:
  bool ReadInfo(ImgInfo* info, const char* path, int reserved1, int reserved2) override;
  const char* GetErrorText() const override { return error_.c_str(); }
  PictureFailure GetFailure() const override { return failure_; }

 private:
  bool Fail(PictureFailure failure, const std::string& detail);

  std::string error_;
  PictureFailure failure_ = PictureFailure::kNone;
};

}  // namespace tw::image
