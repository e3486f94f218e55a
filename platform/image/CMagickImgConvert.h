#pragma once
// IImgConvert over ImageMagick: reads a picture's header.
#include <string>

#include "platform/image/IImgConvert.h"

namespace tw::image {

class CMagickImgConvert : public IImgConvert {
 public:
  bool ReadInfo(ImgInfo* info, const char* path, int reserved1, int reserved2) override;
  const char* GetErrorText() const override { return error_.c_str(); }

 private:
  std::string error_;
};

}  // namespace tw::image
