#pragma once
// IImgZip over ImageMagick: one picture in, one JPEG, PNG or BMP out.
#include <Magick++.h>

#include <cstdint>
#include <string>

#include "platform/image/IImgZip.h"
#include "platform/image/ImgZipParam.h"

namespace tw::image {

class CProgressTracker;

class CMagickImgZip : public IImgZip {
 public:
  explicit CMagickImgZip(int kind);

  void SetParam(const ImgZipParam& param) override;
  int Compress(const char* source, const char* target) override;
  const char* GetErrorText() const override { return error_.c_str(); }
  PictureFailure GetFailure() const override { return failure_; }

 private:
  enum class Output { kJpeg, kPng, kBmp };

  void Fail(PictureFailure failure, const std::string& detail = {});
  Output ChooseOutput() const;
  bool Run(const std::string& source, const std::string& target, CProgressTracker& tracker);
  // Bytes the compression of a picture with this header will hold.
  std::uint64_t WorkBytes(const Magick::Image& header, Output output, std::size_t fileBytes) const;
  void Prepare(Magick::Image& image, Output output) const;
  bool EncodeJpeg(const Magick::Image& image, CProgressTracker& tracker, std::string& out);
  bool EncodePng(const Magick::Image& image, CProgressTracker& tracker, std::string& out);

  int kind_;
  ImgZipParam param_{};
  std::string error_;
  PictureFailure failure_ = PictureFailure::kNone;
};

}  // namespace tw::image
