#pragma once
// Decodes the first picture of a file's bytes. The format is found from the
// content; only for a few formats that carry no signature does the file's
// extension serve as a hint, and only after the content said nothing.
// A JPEG whose only flaw is a missing end marker reads as whole; one cut
// inside or between its scans is still refused.
#include <Magick++.h>

#include <string>

#include "platform/image/PictureFailure.h"

namespace tw::image {

class CProgressTracker;

class CPictureReader {
 public:
  // extension: the file's extension without the dot, any case.
  CPictureReader(const std::string& bytes, const std::string& extension);

  // Header only: format, size and orientation. tracker may be null.
  bool Ping(Magick::Image& image, std::string& error);
  // Pixels of the first frame.
  bool Read(Magick::Image& image, CProgressTracker* tracker, std::string& error);
  // The cause of the last failure.
  PictureFailure Failure() const { return failure_; }

 private:
  bool Fail(PictureFailure failure, std::string& error, const std::string& detail = {});
  bool Decode(bool ping, Magick::Image& image, CProgressTracker* tracker, std::string& error);
  bool DecodeAs(bool ping, const std::string& magick, Magick::Image& image, CProgressTracker* tracker,
                std::string& error, bool& noDecoder);

  // The caller's bytes, or a copy with the end marker that a JPEG lacked.
  const std::string* bytes_;
  std::string completed_;
  std::string extension_;
  PictureFailure failure_ = PictureFailure::kNone;
};

}  // namespace tw::image
