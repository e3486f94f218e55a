#pragma once
// Why a picture was refused or could not be compressed, one cause a kind of
// fault and one text a cause, the same for every format. The library's own
// wording and source positions go to the debug log only.
#include <Magick++.h>

namespace tw::image {

enum class PictureFailure {
  kNone,
  kUnreadable,  // not a picture, or a format that is not read
  kDamaged,     // damaged or incomplete data
  kTooLarge,    // over the program's limits on size
  kNoRoom,      // out of memory or disk space for the pixels
  kFile,        // the source or the target file cannot be read or written
  kStopped,     // the caller asked to stop
  kFailed,      // the encoder failed
  kNotSmaller,  // the output would not be smaller than the source (set by the callers)
};

// The text a person reads for the cause (English, as the library's texts are).
const char* PictureFailureText(PictureFailure failure);

// The cause of a library exception: limits and exhausted resources, damaged
// data, formats without a decoder.
PictureFailure FailureOf(const MagickCore::ExceptionInfo& exception);
PictureFailure FailureOf(const Magick::Exception& exception);
// The cause when the content carried a known format's signature and its
// decoder then failed, with or without a word: data that is neither over a
// limit, refused by the policy nor using a feature the decoder lacks is
// damaged.
PictureFailure FailureOfRecognised(const MagickCore::ExceptionInfo& exception);

}  // namespace tw::image
