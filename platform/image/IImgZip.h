#pragma once
// Compresses one picture into one file. Made by CreateImgZip, held by the
// caller (a shared pointer) and destroyed through the virtual destructor.

#include "platform/image/PictureFailure.h"

namespace tw::image {

struct ImgZipParam;

class IImgZip {
 public:
  virtual ~IImgZip() = default;
  // Copies the block; its progress pointer must outlive Compress.
  virtual void SetParam(const ImgZipParam& param) = 0;
  // UTF-8 paths; 0 on success. On failure or stop the target is removed.
  virtual int Compress(const char* source, const char* target) = 0;
  // One text a cause (PictureFailureText); kNone after a success.
  virtual const char* GetErrorText() const = 0;
  virtual PictureFailure GetFailure() const = 0;
};

}  // namespace tw::image
