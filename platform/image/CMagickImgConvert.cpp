/*
 * Reads a picture's header for the converter interface. The file is read whole, then a
 * CPictureReader pings the bytes, using the file's extension as a hint. ReadInfo resets the error
 * state on each call, and each failure records a PictureFailure and its text through Fail, which
 * also writes the detail to debug output.
 */
#include "platform/image/CMagickImgConvert.h"

#include <Magick++.h>

#include <cstring>
#include <exception>

#include "platform/base/DebugOutput.h"
#include "platform/image/BlobFile.h"
#include "platform/image/CPictureReader.h"
#include "platform/image/FormatName.h"
#include "platform/image/ImgInfo.h"

namespace tw::image {

// Returns false, so callers can return its result directly.
bool CMagickImgConvert::Fail(PictureFailure failure, const std::string& detail) {
  failure_ = failure;
  error_ = PictureFailureText(failure);
  if (!detail.empty()) OutputDebugText(error_ + ": " + detail);
  return false;
}

bool CMagickImgConvert::ReadInfo(ImgInfo* info, const char* path, int, int) {
  error_.clear();
  failure_ = PictureFailure::kNone;
  if (info == nullptr) return Fail(PictureFailure::kFile, "no information block");
  // Cleared before any later check can fail, so a failed call never leaves an earlier success in
  // the block.
  info->ok = 0;
  if (path == nullptr || *path == '\0') return Fail(PictureFailure::kFile, "no path");
  const std::string file(path);
  std::string bytes;
  std::string why;
  if (const PictureFailure failure = ReadWholeFile(file, bytes, why); failure != PictureFailure::kNone) return Fail(failure, why);
  std::string extension;
  const std::size_t dot = file.rfind('.');
  const std::size_t slash = file.rfind('/');
  // The extension is taken only when the last dot follows the last slash: "/a.b/c" has none,
  // "/a/c.png" gives "png".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) extension = file.substr(dot + 1);
  try {
    Magick::Image image;
    CPictureReader reader(bytes, extension);
    if (!reader.Ping(image, error_)) {
      failure_ = reader.Failure();
      return false;
    }
    std::size_t width = image.columns();
    std::size_t height = image.rows();
    // Report the size as the picture is shown, which is what a resize aims at.
    switch (image.orientation()) {
      case MagickCore::LeftTopOrientation:
      case MagickCore::RightTopOrientation:
      case MagickCore::RightBottomOrientation:
      case MagickCore::LeftBottomOrientation:
        std::swap(width, height);
        break;
      default:
        break;
    }
    const std::string format = NormaliseFormatName(image.magick());
    // Zeroes the whole field and copies at most its size minus one, so the name is terminated even
    // when cut short.
    std::memset(info->formatName, 0, sizeof(info->formatName));
    std::strncpy(info->formatName, format.c_str(), sizeof(info->formatName) - 1);
    info->width = static_cast<std::uint32_t>(width);
    info->height = static_cast<std::uint32_t>(height);
    info->ok = 1;
    return true;
  } catch (const Magick::Exception& e) {
    // ImageMagick exceptions are mapped by FailureOf; any other exception counts as unreadable.
    return Fail(FailureOf(e), e.what());
  } catch (const std::exception& e) {
    return Fail(PictureFailure::kUnreadable, e.what());
  }
}

}  // namespace tw::image
