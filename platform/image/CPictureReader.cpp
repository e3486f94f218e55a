#include "platform/image/CPictureReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/base/DebugOutput.h"
#include "platform/image/CMagickRuntime.h"
#include "platform/image/CProgressTracker.h"
#include "platform/image/DataEndsEarly.h"
#include "platform/image/JpegScans.h"
#include "platform/image/MagickHandles.h"

namespace tw::image {
namespace {

// Formats that ImageMagick cannot recognise from their bytes.
constexpr std::array<std::string_view, 12> kUnsignedFormats{
    "TGA", "WBMP", "PCD", "PCDS", "PIX", "RLA", "SCT", "MTV", "AVS", "CALS", "FAX", "OTB"};

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

std::string ExceptionText(const MagickCore::ExceptionInfo* e) {
  std::string text = e->reason != nullptr ? e->reason : "";
  if (e->description != nullptr && *e->description != '\0') text += std::string(" (") + e->description + ")";
  return text;
}

// Decoder warnings that mean part of the picture's data is missing or was
// skipped: the decoder filled the rest with grey, so the result is no copy
// of the picture. Other warnings (stray bytes before a marker, a damaged
// metadata packet) leave every pixel in place.
bool MeansLostPixels(const MagickCore::ExceptionInfo* e) {
  if (e->severity != MagickCore::CorruptImageWarning || e->reason == nullptr) return false;
  static constexpr std::string_view kLossTexts[] = {"PREMATURE END", "BAD HUFFMAN CODE", "BAD ARITHMETIC CODE",
                                                    "INSTEAD OF RST", "INSUFFICIENT IMAGE DATA",
                                                    "UNEXPECTED END", "TRUNCATED"};
  const std::string reason = Upper(e->reason);
  return std::any_of(std::begin(kLossTexts), std::end(kLossTexts),
                     [&](std::string_view text) { return reason.find(text) != std::string::npos; });
}

// The first entry of the decoder's warning list that means lost pixels, or
// null; the list keeps every warning, the summary only the worst.
const MagickCore::ExceptionInfo* LostPixelsWarning(MagickCore::ExceptionInfo* exception) {
  auto* list = static_cast<MagickCore::LinkedListInfo*>(exception->exceptions);
  if (list == nullptr) return MeansLostPixels(exception) ? exception : nullptr;
  MagickCore::ResetLinkedListIterator(list);
  while (const auto* entry = static_cast<const MagickCore::ExceptionInfo*>(MagickCore::GetNextValueInLinkedList(list))) {
    if (MeansLostPixels(entry)) return entry;
  }
  return nullptr;
}

// The size a PNG's header claims, when the bytes are a PNG. Its decoder
// refuses sizes past the limits without a word, so they are read here.
bool PngHeaderSize(const std::string& bytes, std::uint64_t& width, std::uint64_t& height) {
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
    return false;
  const auto be32 = [&](std::size_t at) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  width = be32(16);
  height = be32(20);
  return true;
}

bool LacksEndMarker(const std::string& bytes) {
  return bytes.size() < 2 || static_cast<unsigned char>(bytes[bytes.size() - 2]) != 0xFF ||
         static_cast<unsigned char>(bytes.back()) != 0xD9;
}

// The formats whose decoder fills the rows a cut file lacks without a word.
bool DataEndsEarly(const std::string& magick, const std::string& bytes) {
  if (magick == "SGI") return SgiDataEndsEarly(bytes);
  if (magick == "EXR") return ExrDataEndsEarly(bytes);
  return false;
}

}  // namespace

CPictureReader::CPictureReader(const std::string& bytes, const std::string& extension)
    : bytes_(&bytes), extension_(Upper(extension)) {
  if (!LacksEndMarker(bytes)) return;
  if (const std::optional<std::size_t> end = JpegEndMarkerPlace(bytes)) {
    completed_ = bytes.substr(0, *end) + "\xFF\xD9";
    bytes_ = &completed_;
  }
}

bool CPictureReader::Fail(PictureFailure failure, std::string& error, const std::string& detail) {
  failure_ = failure;
  error = PictureFailureText(failure);
  if (!detail.empty()) tw::OutputDebugText(error + ": " + detail);
  return false;
}

bool CPictureReader::Ping(Magick::Image& image, std::string& error) { return Decode(true, image, nullptr, error); }

bool CPictureReader::Read(Magick::Image& image, CProgressTracker* tracker, std::string& error) {
  return Decode(false, image, tracker, error);
}

bool CPictureReader::Decode(bool ping, Magick::Image& image, CProgressTracker* tracker, std::string& error) {
  failure_ = PictureFailure::kNone;
  if (!CMagickRuntime::IsReady()) return Fail(PictureFailure::kUnreadable, error, "the library is not initialised");
  if (std::uint64_t width = 0, height = 0;
      PngHeaderSize(*bytes_, width, height) && !CMagickRuntime::WithinLimits(width, height)) {
    return Fail(PictureFailure::kTooLarge, error, std::to_string(width) + " x " + std::to_string(height) + " pixels");
  }
  if (!ping) {
    // The size from the header first, so that an oversized picture is
    // refused before any of its pixels are allocated.
    Magick::Image header;
    if (!Decode(true, header, nullptr, error)) return false;
  }
  bool noDecoder = false;
  if (DecodeAs(ping, "", image, tracker, error, noDecoder)) return true;
  if (failure_ == PictureFailure::kDamaged && JpegCodingUnsupported(*bytes_)) {
    // A whole file the decoder cannot read, not a damaged one.
    return Fail(PictureFailure::kUnreadable, error, "a JPEG coding the decoder lacks");
  }
  if (noDecoder && std::find(kUnsignedFormats.begin(), kUnsignedFormats.end(), extension_) != kUnsignedFormats.end()) {
    // The content's verdict stands when the hint does not help either; but
    // a read comes after a header that the hint did read, so its data's
    // verdict is the hint's.
    const PictureFailure first = failure_;
    std::string hinted;
    if (DecodeAs(ping, extension_, image, tracker, hinted, noDecoder)) return true;
    if (ping)
      failure_ = first;
    else
      error = hinted;
  }
  return false;
}

bool CPictureReader::DecodeAs(bool ping, const std::string& magick, Magick::Image& image, CProgressTracker* tracker,
                              std::string& error, bool& noDecoder) {
  noDecoder = false;
  std::unique_ptr<MagickCore::ExceptionInfo, ExceptionDeleter> exception(MagickCore::AcquireExceptionInfo());
  std::unique_ptr<MagickCore::ImageInfo, ImageInfoDeleter> info(MagickCore::AcquireImageInfo());
  if (!exception || !info) return Fail(PictureFailure::kNoRoom, error);
  // Only the first frame of an animation or a multi-page file.
  info->scene = 0;
  info->number_scenes = 1;
  MagickCore::CloneString(&info->scenes, "0");
  if (tracker != nullptr) MagickCore::SetImageInfoProgressMonitor(info.get(), &CProgressTracker::Monitor, tracker);

  // Find the format from the content, and refuse the coders that the policy
  // would stop only half-way (they leave confusing texts behind).
  MagickCore::SetImageInfoBlob(info.get(), bytes_->data(), bytes_->size());
  bool recognised = false;
  if (!magick.empty()) {
    std::strncpy(info->magick, magick.c_str(), sizeof(info->magick) - 1);
    std::strncpy(info->filename, (magick + ":").c_str(), sizeof(info->filename) - 1);
    info->affirm = MagickCore::MagickTrue;
    // Only a header read as this format is followed by a read.
    recognised = !ping;
  } else {
    info->filename[0] = '\0';
    MagickCore::SetImageInfo(info.get(), 0, exception.get());
    const std::string detected = Upper(info->magick);
    if (detected == "SVG" || detected == "SVGZ" || detected == "MSVG" || detected == "MVG" || detected == "XML") {
      // They can reach other files.
      return Fail(PictureFailure::kUnreadable, error, "vector drawings are not read");
    }
    recognised = !detected.empty();
  }
  MagickCore::ClearMagickException(exception.get());

  std::unique_ptr<MagickCore::Image, ImageListDeleter> decoded(
      ping ? MagickCore::PingBlob(info.get(), bytes_->data(), bytes_->size(), exception.get())
           : MagickCore::BlobToImage(info.get(), bytes_->data(), bytes_->size(), exception.get()));
  if (tracker != nullptr && tracker->Stopped()) return Fail(PictureFailure::kStopped, error);
  if (!decoded || exception->severity >= MagickCore::ErrorException) {
    noDecoder = exception->severity == MagickCore::MissingDelegateError ||
                exception->severity == MagickCore::MissingDelegateWarning;
    const PictureFailure failure =
        recognised ? FailureOfRecognised(*exception)
                   : decoded || exception->severity != MagickCore::UndefinedException ? FailureOf(*exception)
                                                                                      : PictureFailure::kUnreadable;
    return Fail(failure, error, ExceptionText(exception.get()));
  }
  if (!ping) {
    const MagickCore::ExceptionInfo* lost = LostPixelsWarning(exception.get());
    if (lost == nullptr) lost = LostPixelsWarning(&decoded->exception);
    if (lost != nullptr) return Fail(PictureFailure::kDamaged, error, ExceptionText(lost));
    if (DataEndsEarly(decoded->magick, *bytes_)) return Fail(PictureFailure::kDamaged, error, "the data ends early");
  }
  if (exception->severity >= MagickCore::WarningException) {
    // A warning (an unreadable metadata packet, stray bytes before a marker)
    // leaves a usable picture: note it and go on.
    tw::OutputDebugText("picture read with a warning: " + ExceptionText(exception.get()));
  }
  // The picture keeps its own copy of the decoder's warning, which a later
  // write would raise again.
  MagickCore::ClearMagickException(&decoded->exception);
  if (decoded->columns == 0 || decoded->rows == 0) return Fail(PictureFailure::kDamaged, error, "no pixels");
  if (!CMagickRuntime::WithinLimits(decoded->columns, decoded->rows)) {
    return Fail(PictureFailure::kTooLarge, error,
                std::to_string(decoded->columns) + " x " + std::to_string(decoded->rows) + " pixels");
  }
  // Drop frames that a coder returned despite the one-frame request.
  if (MagickCore::GetNextImageInList(decoded.get()) != nullptr) {
    MagickCore::DestroyImageList(MagickCore::SplitImageList(decoded.get()));
  }
  image = Magick::Image(decoded.release());
  image.quiet(true);
  return true;
}

}  // namespace tw::image
