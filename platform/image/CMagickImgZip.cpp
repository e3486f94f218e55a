/*
 * Compresses one picture file into a JPEG, PNG or BMP with ImageMagick. Compress checks the paths,
 * holds a ProcessorShare seat and a progress tracker for the run, and turns any exception, stop or
 * false result into a failure that also removes the target. Run goes through reading, a header
 * ping, a lease from the shared pixel budget, decoding, Prepare, encoding and writing, each in its
 * own progress stage. When a target size is set, the encoders search a quality or palette size,
 * and each step asks the tracker, so a stop ends the run between steps.
 */
#include "platform/image/CMagickImgZip.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <optional>

#include "platform/base/DebugOutput.h"
#include "platform/image/BlobFile.h"
#include "platform/image/ColorCount.h"
#include "platform/image/CPictureEncoder.h"
#include "platform/image/CPictureReader.h"
#include "platform/image/CProgressTracker.h"
#include "platform/image/ImageLibrary.h"
#include "platform/image/LosslessPngEstimate.h"
#include "platform/image/PalettePicture.h"
#include "platform/image/PalettePng.h"
#include "platform/image/PixelBudget.h"
#include "platform/image/ProcessorShare.h"
#include "platform/image/SrgbPixels.h"

namespace tw::image {
namespace {

// The lossless estimate is rough (a sample, a faster deflate level): the
// real encoding is tried while the estimate stays within this factor of
// the palette file.
constexpr std::size_t kLosslessChance = 2;

// The text after the last dot, only when that dot lies past the last slash: "dir.x/file" gives an
// empty extension.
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
  // Forces a terminator, so the strcmp in ChooseOutput stays inside the array.
  param_.formatName[sizeof(param_.formatName) - 1] = '\0';
}

// PNG when this object was built for PNG. Otherwise BMP when the parameters ask for it by flag or
// by format name, and JPEG in every other case.
CMagickImgZip::Output CMagickImgZip::ChooseOutput() const {
  if (kind_ == kImgZipPng) return Output::kPng;
  if (param_.isBmp != 0 || std::strcmp(param_.formatName, "BMP") == 0) return Output::kBmp;
  return Output::kJpeg;
}

void CMagickImgZip::Fail(PictureFailure failure, const std::string& detail) {
  failure_ = failure;
  error_ = PictureFailureText(failure);
  if (!detail.empty()) OutputDebugText(error_ + ": " + detail);
}

int CMagickImgZip::Compress(const char* source, const char* target) {
  error_.clear();
  failure_ = PictureFailure::kNone;
  if (source == nullptr || target == nullptr || *source == '\0' || *target == '\0') {
    Fail(PictureFailure::kFile, "no source or target path");
    return -1;
  }
  const std::string src(source);
  const std::string dst(target);
  // Checked before anything is written, since any later failure unlinks dst and would then remove
  // the source.
  if (IsSameFile(src, dst)) {
    // Never touch the source: the caller reserves a separate target.
    Fail(PictureFailure::kFile, "the target is the source file");
    return -1;
  }
  CProgressTracker tracker(param_.progress);
  const ProcessorShare::Seat seat;
  bool ok = false;
  try {
    ok = Run(src, dst, tracker);
  } catch (const Magick::Exception& e) {
    // Past the decoder, an unreadable verdict means the encoder failed.
    const PictureFailure failure = FailureOf(e);
    Fail(failure == PictureFailure::kUnreadable ? PictureFailure::kFailed : failure, e.what());
  } catch (const std::bad_alloc&) {
    // Running out of memory is reported as no room.
    Fail(PictureFailure::kNoRoom);
  } catch (const std::exception& e) {
    Fail(PictureFailure::kFailed, e.what());
  }
  // A stop overrides any result, even a finished write, so a stopped run fails and its target is
  // removed.
  if (tracker.Stopped()) {
    ok = false;
    Fail(PictureFailure::kStopped);
  }
  if (!ok) {
    // Run can return false without recording a failure, as after a checkpoint or an empty lease;
    // that becomes kFailed unless a stop was recorded above.
    if (failure_ == PictureFailure::kNone) Fail(PictureFailure::kFailed);
    ::unlink(dst.c_str());
    return -1;
  }
  return 0;
}

bool CMagickImgZip::Run(const std::string& source, const std::string& target, CProgressTracker& tracker) {
  // Stages in thousandths: read 0-100, decode 100-400, prepare 400-550,
  // encode 550-990, write 990-1000.
  const Output output = ChooseOutput();
  tracker.SetStage(0, 100);
  if (!tracker.Checkpoint()) return false;
  std::string bytes;
  std::string why;
  if (const PictureFailure failure = ReadWholeFile(source, bytes, why); failure != PictureFailure::kNone) {
    Fail(failure, why);
    return false;
  }
  tracker.Report(1.0);

  tracker.SetStage(100, 400);
  CPictureReader reader(bytes, ExtensionOf(source));
  Magick::Image header;
  // Only the header is pinged first, so the memory the run needs can be reserved before the pixels
  // are decoded.
  if (!reader.Ping(header, error_)) {
    failure_ = reader.Failure();
    return false;
  }
  // Wait for room in the memory that all compressions share before the
  // pixels are decoded.
  const PixelBudget::Lease lease =
      PixelBudget::Shared().Acquire(WorkBytes(header, output, bytes.size()), [&tracker] { return tracker.Checkpoint(); });
  // A lease that tests false ends the run with no failure of its own; Compress then records
  // kStopped or kFailed.
  if (!lease) return false;
  Magick::Image image;
  if (!reader.Read(image, &tracker, error_)) {
    failure_ = reader.Failure();
    return false;
  }
  // Frees the file bytes before preparing and encoding, to lower peak memory; clear alone would
  // keep the capacity.
  bytes.clear();
  bytes.shrink_to_fit();
  if (!tracker.Checkpoint()) return false;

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
      // BMP is encoded in one call, with no quality search and no progress inside the stage.
      encoded = CPictureEncoder::Bmp(image);
      break;
  }
  if (!tracker.Checkpoint()) return false;

  tracker.SetStage(990, 1000);
  if (const PictureFailure written = WriteWholeFile(target, encoded.data(), encoded.size(), why);
      written != PictureFailure::kNone) {
    Fail(written, why);
    return false;
  }
  tracker.Report(1.0);
  return true;
}

// Built from the header alone. For example, a 4000 by 3000 source with 800 by 600 asked gives
// sourcePixels 12,000,000 and outputPixels 480,000; a width or height parameter of 0 keeps the
// source's side.
std::uint64_t CMagickImgZip::WorkBytes(const Magick::Image& header, Output output, std::size_t fileBytes) const {
  PictureWork work;
  work.fileBytes = fileBytes;
  work.sourcePixels = std::uint64_t{header.columns()} * header.rows();
  const std::uint64_t width = param_.width > 0 ? static_cast<std::uint64_t>(param_.width) : header.columns();
  const std::uint64_t height = param_.height > 0 ? static_cast<std::uint64_t>(param_.height) : header.rows();
  work.outputPixels = width * height;
  work.cmyk = header.colorSpace() == MagickCore::CMYKColorspace;
  const MagickCore::OrientationType orientation = header.orientation();
  // Any orientation other than undefined or TopLeft means autoOrient in Prepare will turn the
  // picture.
  work.turned = orientation != MagickCore::UndefinedOrientation && orientation != MagickCore::TopLeftOrientation;
  work.png = output == Output::kPng;
  work.jpeg = output == Output::kJpeg;
  work.palette = work.png && CPictureEncoder::PaletteColorsForQuality(param_.quality, param_.maxColors) > 0;
  return PictureWorkBytes(work);
}

void CMagickImgZip::Prepare(Magick::Image& image, Output output) const {
  // Orienting first makes the resize apply to the picture as displayed, matching the size ReadInfo
  // reports. strip follows ConvertToSrgb, so the conversion still runs with the metadata in place.
  image.autoOrient();
  ConvertToSrgb(image);
  image.strip();
  const int width = param_.width > 0 ? param_.width : static_cast<int>(image.columns());
  const int height = param_.height > 0 ? param_.height : static_cast<int>(image.rows());
  // Resizes only when a side differs. With width 800 and height 0 on a 4000 by 3000 picture the
  // result is 800 by 3000, because the aspect ratio is ignored.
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
  // The asked quality, capped at 100, or -1 when none is given.
  const int start = param_.quality > 0 ? std::min(param_.quality, 100) : -1;
  tracker.SetStage(550, 990);
  out = CPictureEncoder::Jpeg(image, start);
  if (param_.targetSize == 0 || out.size() <= param_.targetSize) return tracker.Report(1.0);

  // Search the highest quality below the start that fits the target; when
  // none does, the smallest result stands.
  int low = 1;
  // The search runs from 1 to one below the start quality, or below the picture's own quality or
  // 85 when no quality was asked. For example, a start of 90 searches 1 to 89, and the first try
  // is 45.
  int high = (start > 0 ? start : static_cast<int>(image.quality() > 0 ? image.quality() : 85)) - 1;
  std::string best;
  int steps = 0;
  while (low <= high) {
    // Progress goes 0.2, 0.3 and so on per step, held at 0.95.
    if (!tracker.Report(std::min(0.95, 0.2 + 0.1 * steps++))) return false;
    const int mid = (low + high) / 2;
    std::string candidate = CPictureEncoder::Jpeg(image, mid);
    if (candidate.size() <= param_.targetSize) {
      best = std::move(candidate);
      low = mid + 1;
    } else {
      // When even quality 1 is too large, that result is kept as the smallest one.
      if (low == 1 && mid == 1) best = std::move(candidate);
      high = mid - 1;
    }
  }
  // Reached when the loop never ran. For example, a start of 1 gives high 0, and quality 1 is
  // encoded again.
  if (best.empty()) best = CPictureEncoder::Jpeg(image, 1);
  out = std::move(best);
  return tracker.Report(1.0);
}

bool CMagickImgZip::EncodePng(const Magick::Image& image, CProgressTracker& tracker, std::string& out) {
  // Parts of the encoding stage, in fractions of it.
  const auto part = [&tracker](double from, double to) {
    return PaletteProgress([&tracker, from, to](double f) { return tracker.Report(from + (to - from) * f); });
  };
  // Ignores the fraction and only lets a stop request end the work.
  const PaletteProgress checkpoint = [&tracker](double) { return tracker.Checkpoint(); };
  const int colors = CPictureEncoder::PaletteColorsForQuality(param_.quality, param_.maxColors);
  // Up to 256 colours the lossless encoding is itself a palette (or grey)
  // one, and a picture that fits the asked palette loses nothing by it. The
  // count stops past 256, and a stop request ends it.
  const auto goOn = [&tracker] { return tracker.Checkpoint(); };
  // With no palette asked, 257 skips the count and makes both fitsPalette and fewColors false.
  const std::size_t distinct = colors > 0 ? CountColorsUpTo(image, 256, goOn) : 257;
  // For example, with 64 colours asked, a picture of 40 colours is encoded lossless and never
  // quantized.
  const bool fitsPalette = distinct <= static_cast<std::size_t>(colors);
  const bool fewColors = distinct <= 256;
  if (!tracker.Checkpoint()) return false;
  std::optional<RgbaPixels> pixels;
  if (colors == 0 || fitsPalette) {
    out = CPictureEncoder::PngLossless(image);
    if (!tracker.Report(0.9)) return false;
  } else {
    pixels = ExportRgba(image);
    const std::optional<PalettePicture> palette = QuantizePalette(*pixels, colors, true, part(0.0, 0.6));
    if (!palette) return false;
    out = EncodePalettePng(*palette, part(0.6, 0.7));
    // An empty palette encoding counts as failure.
    if (out.empty()) return false;
    // Smooth synthetic pictures can be smaller without loss. Past 256
    // colours the full-colour encoding runs only when an estimate from the
    // pixels gives it a chance, so photographs are spared it.
    if (fewColors || EstimateLosslessPng(*pixels, image.matte()) < out.size() * kLosslessChance) {
      std::string lossless = CPictureEncoder::PngLossless(image);
      if (!tracker.Report(0.9)) return false;
      if (lossless.size() < out.size()) out = std::move(lossless);
    }
  }
  if (param_.targetSize == 0 || out.size() <= param_.targetSize) return tracker.Report(1.0);

  // Undithered palettes, halved until the result fits; the smallest stands
  // otherwise.
  if (!pixels) pixels = ExportRgba(image);
  int steps = 0;
  // Halving from the asked count, capped at 256: 200 tries 200, 100, 50, 25, 12, 6 and 3; no
  // palette asked tries 256 down to 2.
  for (int n = std::min(colors > 0 ? colors : 256, 256); n >= 2; n /= 2) {
    if (!tracker.Report(std::min(0.95, 0.9 + 0.01 * steps++))) return false;
    const std::optional<PalettePicture> palette = QuantizePalette(*pixels, n, false, checkpoint);
    if (!palette) return false;
    std::string candidate = EncodePalettePng(*palette, checkpoint);
    if (candidate.empty()) return false;
    // Keeps the smallest result and stops at the first that fits; otherwise the smallest stands.
    if (candidate.size() < out.size()) out = std::move(candidate);
    if (out.size() <= param_.targetSize) break;
  }
  return tracker.Report(1.0);
}

}  // namespace tw::image
