#pragma once

#include <Magick++.h>

namespace tw::image {

// Deleters for the library's C objects, for std::unique_ptr.
struct ImageInfoDeleter {
  void operator()(MagickCore::ImageInfo* info) const { MagickCore::DestroyImageInfo(info); }
};
struct ExceptionDeleter {
  void operator()(MagickCore::ExceptionInfo* e) const { MagickCore::DestroyExceptionInfo(e); }
};
struct ImageListDeleter {
  void operator()(MagickCore::Image* image) const { MagickCore::DestroyImageList(image); }
};

}  // namespace tw::image
