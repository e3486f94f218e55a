/*
 * Maps ImageMagick failures to PictureFailure kinds and gives each kind a user text. Both forms of
 * exception meet in FromSeverity. A MagickCore record passes its severity and reason directly. A
 * Magick++ exception's class is turned back into one severity for its family, so only the family
 * and the reason text decide the kind. FailureOfRecognised leans toward damage: a record without a
 * severity, or an unreadable one whose reason does not mention support, counts as damaged.
 */
#include "platform/image/PictureFailure.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace tw::image {
namespace {

// Matching ignores case because the text is upper-cased, so `word` must be given in upper case. A
// null text never matches. For example, "Unexpected end-of-file" matches "UNEXPECTED END".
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
      // A reason naming a limit, in either spelling, means the picture is too large. Any other
      // resource shortage is a lack of room.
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
    // A format with no coder, and anything the security policy forbids, count as unreadable.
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
      // Every other severity, including UndefinedException, lands here unless its reason names
      // short or corrupt data.
      return PictureFailure::kUnreadable;
  }
}

// Magick++ carries an exception's kind in its class, not as a severity.
template <class Error, class Warning>
bool IsKind(const Magick::Exception& exception) {
  // A dynamic_cast also matches classes derived from Error or Warning.
  return dynamic_cast<const Error*>(&exception) != nullptr || dynamic_cast<const Warning*>(&exception) != nullptr;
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
  // Reached only for a value outside the enum's named kinds.
  return "the picture cannot be compressed";
}

PictureFailure FailureOf(const MagickCore::ExceptionInfo& exception) {
  return FromSeverity(exception.severity, exception.reason);
}

PictureFailure FailureOfRecognised(const MagickCore::ExceptionInfo& exception) {
  // A failure with no severity set is taken as damage.
  if (exception.severity == MagickCore::UndefinedException) return PictureFailure::kDamaged;
  const PictureFailure failure = FailureOf(exception);
  switch (exception.severity) {
    case MagickCore::MissingDelegateError:
    case MagickCore::MissingDelegateWarning:
    case MagickCore::PolicyError:
    case MagickCore::PolicyWarning:
      return failure;
    // An "Improper image header" reason under an unlisted severity turns from unreadable into
    // damaged. "CompressNotSupported" upper-cases to contain "SUPPORTED", so it stays unreadable.
    default:
      // Not damage: "CompressNotSupported", "image type not supported" and
      // the like.
      if (failure == PictureFailure::kUnreadable && !Mentions(exception.reason, "SUPPORTED"))
        return PictureFailure::kDamaged;
      return failure;
  }
}

PictureFailure FailureOf(const Magick::Exception& exception) {
  // This stays UndefinedException when no family matches, and FromSeverity then judges by the
  // reason text alone.
  MagickCore::ExceptionType severity = MagickCore::UndefinedException;
  // A family's warning maps to its error severity, which FromSeverity treats the same way.
  if (IsKind<Magick::ErrorResourceLimit, Magick::WarningResourceLimit>(exception))
    severity = MagickCore::ResourceLimitError;
  else if (IsKind<Magick::ErrorCache, Magick::WarningCache>(exception))
    severity = MagickCore::CacheError;
  else if (IsKind<Magick::ErrorCorruptImage, Magick::WarningCorruptImage>(exception))
    severity = MagickCore::CorruptImageError;
  else if (IsKind<Magick::ErrorMissingDelegate, Magick::WarningMissingDelegate>(exception))
    severity = MagickCore::MissingDelegateError;
  else if (IsKind<Magick::ErrorPolicy, Magick::WarningPolicy>(exception))
    severity = MagickCore::PolicyError;
  // The exception's what() text serves as the reason that FromSeverity searches.
  return FromSeverity(severity, exception.what());
}

}  // namespace tw::image
