#include "platform/image/CMagickImgZip.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>

#include "platform/image/BlobFile.h"
#include "platform/image/ColorCount.h"
#include "platform/image/CPictureEncoder.h"
#include "platform/image/CPictureReader.h"
#include "platform/image/CProgressTracker.h"
#include "platform/image/ImageLibrary.h"

namespace tw::image {
namespace {

constexpr char kStoppedText[] = "the compression was stopped";

std::string ExtensionOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

}  // namespace

CMagickImgZip::CMagickImgZip(int kind) : kind_(kind) { param_.Reset(); }

void CMagickImgZip::SetParam(const ImgZipParam& param) {
  param_ = param;
  param_.formatName[sizeof(param_.formatName) - 1] = '\0';
}

CMagickImgZip::Output CMagickImgZip::ChooseOutput() const {
  if (kind_ == kImgZipPng) return Output::kPng;
  if (param_.isBmp != 0 || std::strcmp(param_.formatName, "BMP") == 0) return Output::kBmp;
  return Output::kJpeg;
}

int CMagickImgZip::Compress(const char* source, const char* target) {
  error_.clear();
  if (source == nullptr || target == nullptr || *source == '\0' || *target == '\0') {
    error_ = "no source or target path";
    return -1;
  }
  const std::string src(source);
  const std::string dst(target);
  if (IsSameFile(src, dst)) {
    // Never touch the source: the caller reserves a separate target.
    error_ = "the target is the source file";
    return -1;
  }
  CProgressTracker tracker(param_.progress);
  bool ok = false;
  try {
    ok = Run(src, dst, tracker);
  } catch (const Magick::Exception& e) {
    error_ = std::string("the picture cannot be compressed: ") + e.what();
  } catch (const std::bad_alloc&) {
    error_ = "the picture cannot be compressed: out of memory";
  } catch (const std::exception& e) {
    error_ = std::string("the picture cannot be compressed: ") + e.what();
  }
  if (tracker.Stopped()) {
    ok = false;
    error_ = kStoppedText;
  }
  if (!ok) {
    if (error_.empty()) error_ = "the picture cannot be compressed";
    ::unlink(dst.c_str());
    return -1;
  }
  return 0;
}

bool CMagickImgZip::Run(const std::string& source, const std::string& target, CProgressTracker& tracker) {
  // Stages in thousandths: read 0-100, decode 100-400, prepare 400-550,
  // encode 550-990, write 990-1000.
  tracker.SetStage(0, 100);
  if (!tracker.Checkpoint()) return false;
  std::string bytes;
  if (!ReadWholeFile(source, bytes, error_)) return false;
  tracker.Report(1.0);

  tracker.SetStage(100, 400);
  Magick::Image image;
  CPictureReader reader(bytes, ExtensionOf(source));
  if (!reader.Read(image, &tracker, error_)) return false;
  bytes.clear();
  bytes.shrink_to_fit();
  if (!tracker.Checkpoint()) return false;

  const Output output = ChooseOutput();
  tracker.SetStage(400, 550);
  Prepare(image, output);
  if (!tracker.Checkpoint()) return false;

  tracker.SetStage(550, 990);
  std::string encoded;
  switch (output) {
    case Output::kJpeg:
      if (!EncodeJpeg(image, tracker, encoded)) return false;
      break;
    case Output::kPng:
      if (!EncodePng(image, tracker, encoded)) return false;
      break;
    case Output::kBmp:
      encoded = CPictureEncoder::Bmp(image);
      break;
  }
  if (!tracker.Checkpoint()) return false;

  tracker.SetStage(990, 1000);
  if (!WriteWholeFile(target, encoded.data(), encoded.size(), error_)) return false;
  tracker.Report(1.0);
  return true;
}

void CMagickImgZip::Prepare(Magick::Image& image, Output output) const {
  image.autoOrient();
  image.strip();
  const int width = param_.width > 0 ? param_.width : static_cast<int>(image.columns());
  const int height = param_.height > 0 ? param_.height : static_cast<int>(image.rows());
  if (width != static_cast<int>(image.columns()) || height != static_cast<int>(image.rows())) {
    Magick::Geometry size(static_cast<std::size_t>(width), static_cast<std::size_t>(height));
    size.aspect(true);  // the caller's exact size
    image.resize(size);
  }
  if (output == Output::kJpeg && image.matte()) {
    // JPEG has no transparency: show it as white, as viewers do.
    image.backgroundColor(Magick::Color("white"));
    image.alphaChannel(MagickCore::RemoveAlphaChannel);
    image.matte(false);
  }
}

bool CMagickImgZip::EncodeJpeg(const Magick::Image& image, CProgressTracker& tracker, std::string& out) {
  const int start = param_.quality > 0 ? std::min(param_.quality, 100) : -1;
  tracker.SetStage(550, 990);
  out = CPictureEncoder::Jpeg(image, start);
  if (param_.targetSize == 0 || out.size() <= param_.targetSize) return tracker.Report(1.0);

  // Search the highest quality below the start that fits the target; when
  // none does, the smallest result stands.
  int low = 1;
  int high = (start > 0 ? start : static_cast<int>(image.quality() > 0 ? image.quality() : 85)) - 1;
  std::string best;
  int steps = 0;
  while (low <= high) {
    if (!tracker.Report(std::min(0.95, 0.2 + 0.1 * steps++))) return false;
    const int mid = (low + high) / 2;
    std::string candidate = CPictureEncoder::Jpeg(image, mid);
    if (candidate.size() <= param_.targetSize) {
      best = std::move(candidate);
      low = mid + 1;
    } else {
      if (low == 1 && mid == 1) best = std::move(candidate);
      high = mid - 1;
    }
  }
  if (best.empty()) best = CPictureEncoder::Jpeg(image, 1);
  out = std::move(best);
  return tracker.Report(1.0);
}

bool CMagickImgZip::EncodePng(const Magick::Image& image, CProgressTracker& tracker, std::string& out) {
  const int colors = CPictureEncoder::PaletteColorsForQuality(param_.quality, param_.maxColors);
  // A picture that already fits the palette loses nothing by it. The count
  // stops past the palette size, and a stop request ends it.
  const bool fitsPalette =
      colors > 0 && HasAtMostColors(image, static_cast<std::size_t>(colors), [&] { return tracker.Checkpoint(); });
  if (!tracker.Checkpoint()) return false;
  out = CPictureEncoder::PngLossless(image);
  if (!tracker.Report(0.5)) return false;
  if (colors > 0 && !fitsPalette) {
    std::string palette = CPictureEncoder::PngPalette(image, colors);
    if (palette.size() < out.size()) out = std::move(palette);
  }
  if (param_.targetSize == 0 || out.size() <= param_.targetSize) return tracker.Report(1.0);

  // Undithered palettes, halved until the result fits; the smallest stands
  // otherwise.
  int steps = 0;
  for (int n = std::min(colors > 0 ? colors : 256, 256); n >= 2; n /= 2) {
    if (!tracker.Report(std::min(0.95, 0.55 + 0.05 * steps++))) return false;
    std::string candidate = CPictureEncoder::PngPalette(image, n, false);
    if (candidate.size() < out.size()) out = std::move(candidate);
    if (out.size() <= param_.targetSize) break;
  }
  return tracker.Report(1.0);
}

}  // namespace tw::image
