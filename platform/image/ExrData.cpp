#include <ImfIO.h>
#include <ImfRgbaFile.h>

#include <Iex.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/image/DataEndsEarly.h"

namespace tw::image {
namespace {

constexpr int kExrBandRows = 64;

// The bytes as the library's input stream; reading past them throws, as a
// file stream does at its end.
class BytesStream : public Imf::IStream {
 public:
  explicit BytesStream(const std::string& bytes) : Imf::IStream("picture"), bytes_(bytes) {}

  bool read(char c[], int n) override {
    if (n < 0 || pos_ > bytes_.size() || bytes_.size() - pos_ < static_cast<std::size_t>(n))
      throw Iex::InputExc("early end of the picture's data");
    std::memcpy(c, bytes_.data() + pos_, static_cast<std::size_t>(n));
    pos_ += static_cast<std::size_t>(n);
    return pos_ < bytes_.size();
  }
  std::uint64_t tellg() override { return pos_; }
  void seekg(std::uint64_t pos) override { pos_ = pos; }

 private:
  const std::string& bytes_;
  std::uint64_t pos_ = 0;
};

}  // namespace

bool ExrDataEndsEarly(const std::string& bytes) {
  try {
    BytesStream stream(bytes);
    Imf::RgbaInputFile file(stream);
    const Imath::Box2i window = file.dataWindow();
    const long width = static_cast<long>(window.max.x) - window.min.x + 1;
    if (width <= 0 || window.max.y < window.min.y) return false;
    std::vector<Imf::Rgba> band(static_cast<std::size_t>(width) * kExrBandRows);
    for (long y = window.min.y; y <= window.max.y; y += kExrBandRows) {
      // The library addresses pixel (x, y) at base + x + y * width.
      file.setFrameBuffer(band.data() - window.min.x - y * width, 1, static_cast<std::size_t>(width));
      file.readPixels(static_cast<int>(y), static_cast<int>(std::min<long>(y + kExrBandRows - 1, window.max.y)));
    }
    return false;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    // The library says a missing chunk, a short one and damaged data alike.
    return true;
  }
}

}  // namespace tw::image
