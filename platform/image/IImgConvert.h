#pragma once
// Reads a picture's information. Made by CrceateImgConvert, freed by
// ReleaseImgConvert.

#include "platform/image/PictureFailure.h"

namespace tw::image {

struct ImgInfo;

class IImgConvert {
 public:
  virtual ~IImgConvert() = default;
  // path is UTF-8; the two ints are reserved (0). Returns info->ok != 0.
  virtual bool ReadInfo(ImgInfo* info, const char* path, int reserved1, int reserved2) = 0;
  // UTF-8 text of the last failure; empty after a success.
  virtual const char* GetErrorText() const = 0;
  // The cause of the last failure; kNone after a success.
  virtual PictureFailure GetFailure() const = 0;
};

}  // namespace tw::image
