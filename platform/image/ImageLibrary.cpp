#include "platform/image/ImageLibrary.h"

#include <new>
#include <string>

#include "platform/image/CMagickImgConvert.h"
#include "platform/image/CMagickImgZip.h"
#include "platform/image/CMagickRuntime.h"

namespace tw::image {

int OnInitMagick(const char* programPath, const char* cacheDir) {
  return CMagickRuntime::Init(programPath != nullptr ? programPath : "", cacheDir != nullptr ? cacheDir : "");
}

// Ownership passes to the caller, who returns it through ReleaseImgConvert.
IImgConvert* CrceateImgConvert() { return new (std::nothrow) CMagickImgConvert(); }

void ReleaseImgConvert(IImgConvert* convert) { delete convert; }

// Ownership passes to the caller, who deletes it through the interface.
IImgZip* CreateImgZip(int kind) {
  if (kind != kImgZipPng && kind != kImgZipJpegBmp) return nullptr;
  return new (std::nothrow) CMagickImgZip(kind);
}

}  // namespace tw::image
