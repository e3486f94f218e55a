#include "platform/image/PictureFailure.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace tw::image {
namespace {

bool Mentions(const char* text, const char* word) {
  if (text == nullptr) return false;
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper.find(word) != std::string::npos;
}

// The library's reason texts for sizes over its limits name them so.
PictureFailure FromSeverity(MagickCore::ExceptionType severity, const char* reason) {
  switch (severity) {
    case MagickCore::ResourceLimitError:
    case MagickCore::ResourceLimitWarning:
    case MagickCore::ResourceLimitFatalError:
      return Mentions(reason, "EXCEEDS LIMIT") || Mentions(reason, "EXCEEDSLIMIT") ? PictureFailure::kTooLarge
                                                                                   : PictureFailure::kNoRoom;
    case MagickCore::CacheError:
    case MagickCore::CacheWarning:
    case MagickCore::CacheFatalError:
      return PictureFailure::kNoRoom;
    case MagickCore::CorruptImageError:
    case MagickCore::CorruptImageWarning:
    case MagickCore::CorruptImageFatalError:
      return PictureFailure::kDamaged;
    case MagickCore::MissingDelegateError:
    case MagickCore::MissingDelegateWarning:
    case MagickCore::PolicyError:
    case MagickCore::PolicyWarning:
      return PictureFailure::kUnreadable;
    default:
      // Coders report short data under several kinds.
      if (Mentions(reason, "UNEXPECTED END") || Mentions(reason, "INSUFFICIENT IMAGE DATA") ||
          Mentions(reason, "PREMATURE END") || Mentions(reason, "TRUNCATED") || Mentions(reason, "CORRUPT"))
        return PictureFailure::kDamaged;
      return PictureFailure::kUnreadable;
  }
}

}  // namespace

const char* PictureFailureText(PictureFailure failure) {
  switch (failure) {
    case PictureFailure::kNone: return "";
    case PictureFailure::kUnreadable: return "the picture cannot be read";
    case PictureFailure::kDamaged: return "the picture is damaged or incomplete";
    case PictureFailure::kTooLarge: return "the picture is too large";
    case PictureFailure::kNoRoom: return "there is not enough memory or disk space for the picture";
    case PictureFailure::kFile: return "the file cannot be read or written";
    case PictureFailure::kStopped: return "the compression was stopped";
    case PictureFailure::kFailed: return "the picture cannot be compressed";
    case PictureFailure::kNotSmaller: return "the picture cannot be made smaller";
  }
  return "the picture cannot be compressed";
}

PictureFailure FailureOf(const MagickCore::ExceptionInfo& exception) {
  return FromSeverity(exception.severity, exception.reason);
}

PictureFailure FailureOf(const Magick::Exception& exception) {
  if (dynamic_cast<const Magick::ErrorResourceLimit*>(&exception) ||
      dynamic_cast<const Magick::WarningResourceLimit*>(&exception))
    return FromSeverity(MagickCore::ResourceLimitError, exception.what());
  if (dynamic_cast<const Magick::ErrorCache*>(&exception) || dynamic_cast<const Magick::WarningCache*>(&exception))
    return PictureFailure::kNoRoom;
  if (dynamic_cast<const Magick::ErrorCorruptImage*>(&exception) ||
      dynamic_cast<const Magick::WarningCorruptImage*>(&exception))
    return PictureFailure::kDamaged;
  return FromSeverity(MagickCore::UndefinedException, exception.what());
}

}  // namespace tw::image
