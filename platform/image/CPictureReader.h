#pragma once
// Decodes the first picture of a file's bytes. The format is found from the
// content; only for a few formats that carry no signature does the file's
// extension serve as a hint, and only after the content said nothing.
#include <Magick++.h>

#include <string>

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

 private:
  bool Decode(bool ping, Magick::Image& image, CProgressTracker* tracker, std::string& error);
  bool DecodeAs(bool ping, const std::string& magick, Magick::Image& image, CProgressTracker* tracker,
                std::string& error, bool& noDecoder);

  const std::string& bytes_;
  std::string extension_;
};

}  // namespace tw::image
