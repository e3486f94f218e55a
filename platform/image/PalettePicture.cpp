/*
 * Turns a Magick image into 8-bit RGBA bytes and quantizes those into a palette picture with
 * libimagequant. QuantizePalette runs the quantizer's two phases, choosing colours and then
 * remapping pixels, and routes both through the caller's one progress callback: choosing fills
 * fractions 0 to 0.6 and remapping fills 0.6 to 1. The quantizer's objects are held in unique_ptrs
 * with the deleters here. Its failures become std::bad_alloc for memory and std::runtime_error
 * otherwise, while a stop asked through progress gives null.
 */
#include "platform/image/PalettePicture.h"

#include <libimagequant.h>
#include <omp.h>

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/image/MagickHandles.h"
#include "platform/image/ProcessorShare.h"

namespace tw::image {
namespace {

// These deleters pass each libimagequant object to its destroy function, so throws and early
// returns free them.
struct AttrDeleter {
  void operator()(liq_attr* p) const { liq_attr_destroy(p); }
};
struct ImageDeleter {
  void operator()(liq_image* p) const { liq_image_destroy(p); }
};
struct ResultDeleter {
  void operator()(liq_result* p) const { liq_result_destroy(p); }
};

// The quantizer's two phases, choosing and remapping, fill the step's range
// in this proportion.
constexpr double kChooseShare = 0.6;

// This maps one phase's 0..100 percent onto the caller's fraction range from `from` to `from +
// span`. The sink is only borrowed.
struct PhaseProgress {
  const PaletteProgress* sink;
  double from;
  double span;
};

int OnPhaseProgress(float percent, void* data) {
  const auto* phase = static_cast<const PhaseProgress*>(data);
  // An empty callback means nobody listens, so the phase keeps going.
  if (!*phase->sink) return 1;
  // The remapping phase at 50% reports 0.6 + 0.4 * 0.5 = 0.8. Returning 0 asks the quantizer to
  // abort.
  return (*phase->sink)(phase->from + phase->span * std::clamp(percent / 100.0, 0.0, 1.0)) ? 1 : 0;
}

[[noreturn]] void Fail(const char* what, liq_error code) {
  if (code == LIQ_OUT_OF_MEMORY) throw std::bad_alloc();  // said as memory, like the other steps' shortages
  throw std::runtime_error(std::string("the palette cannot be made: ") + what + " (" +
                           std::to_string(static_cast<int>(code)) + ")");
}

}  // namespace

RgbaPixels ExportRgba(const Magick::Image& image) {
  RgbaPixels pixels;
  pixels.width = image.columns();
  pixels.height = image.rows();
  // A picture with no pixels returns empty bytes without calling into the library.
  pixels.bytes.resize(pixels.width * pixels.height * 4);
  if (pixels.bytes.empty()) return pixels;
  std::unique_ptr<MagickCore::ExceptionInfo, ExceptionDeleter> exception(MagickCore::AcquireExceptionInfo());
  if (!exception) throw std::bad_alloc();
  if (MagickCore::ExportImagePixels(image.constImage(), 0, 0, pixels.width, pixels.height, "RGBA",
                                    MagickCore::CharPixel, pixels.bytes.data(), exception.get()) == MagickCore::MagickFalse)
  {
    // Magick++ frees the record when it throws, as its own calls expect.
    MagickCore::ExceptionInfo* record = exception.release();
    Magick::throwException(record, false);
    // This is reached only when throwException did not throw, as for a record holding no error.
    // The record is then still ours to free.
    MagickCore::DestroyExceptionInfo(record);
    throw std::runtime_error("the picture's pixels cannot be read");
  }
  return pixels;
}

std::optional<PalettePicture> QuantizePalette(const RgbaPixels& pixels, int colors, bool dither,
                                              const PaletteProgress& progress) {
  // Limits the OpenMP threads the quantizer uses to the count ProcessorShare gives.
  omp_set_num_threads(ProcessorShare::Threads());
  std::unique_ptr<liq_attr, AttrDeleter> attr(liq_attr_create());
  if (!attr) Fail("no memory", LIQ_OUT_OF_MEMORY);
  // A count of 1 becomes 2, and 300 becomes 256.
  if (const liq_error e = liq_set_max_colors(attr.get(), std::clamp(colors, 2, 256)); e != LIQ_OK)
    Fail("colour count", e);
  PhaseProgress choose{&progress, 0.0, kChooseShare};
  liq_attr_set_progress_callback(attr.get(), &OnPhaseProgress, &choose);

  std::unique_ptr<liq_image, ImageDeleter> image(liq_image_create_rgba(
      attr.get(), pixels.bytes.data(), static_cast<int>(pixels.width), static_cast<int>(pixels.height), 0.0));
  if (!image) Fail("the picture is too large", LIQ_VALUE_OUT_OF_RANGE);
  liq_result* raw = nullptr;
  if (const liq_error e = liq_image_quantize(image.get(), attr.get(), &raw); e != LIQ_OK) {
    // An abort asked by the progress callback is a stop, not an error.
    if (e == LIQ_ABORTED) return std::nullopt;
    Fail("quantization", e);
  }
  std::unique_ptr<liq_result, ResultDeleter> result(raw);
  // A level of 1.0 diffuses the full error, and 0 remaps to the nearest entry.
  if (const liq_error e = liq_set_dithering_level(result.get(), dither ? 1.0f : 0.0f); e != LIQ_OK)
    Fail("dithering", e);
  PhaseProgress remap{&progress, kChooseShare, 1.0 - kChooseShare};
  liq_result_set_progress_callback(result.get(), &OnPhaseProgress, &remap);

  PalettePicture picture;
  picture.width = pixels.width;
  picture.height = pixels.height;
  picture.indices.resize(pixels.width * pixels.height);
  if (const liq_error e =
          liq_write_remapped_image(result.get(), image.get(), picture.indices.data(), picture.indices.size());
      e != LIQ_OK) {
    if (e == LIQ_ABORTED) return std::nullopt;
    Fail("remapping", e);
  }
  // Read after remapping, which may refine the entries.
  const liq_palette* palette = liq_get_palette(result.get());
  if (palette == nullptr) Fail("no palette", LIQ_INVALID_POINTER);
  // The cap at 256 keeps the palette within PalettePicture's stated maximum.
  for (unsigned i = 0; i < palette->count && i < 256; ++i) {
    const liq_color& c = palette->entries[i];
    picture.palette.push_back({c.r, c.g, c.b, c.a});
  }
  // A refusal at the final report still discards the finished picture.
  if (progress && !progress(1.0)) return std::nullopt;
  return picture;
}

}  // namespace tw::image
