/*
 * Estimates a lossless PNG's size by sampling. It takes evenly spaced bands of 16 rows, or every
 * row when the sample would reach the picture's height. Each row is filtered with whichever filter
 * gives the smallest sum of absolute signed bytes, and the rows are streamed through one deflate
 * stream. The compressed byte count is scaled by height over the rows taken, and the fixed chunk
 * overhead is added. Filters 2 to 4 predict from the row above, so the band loop must hand
 * FilterRow each band's real preceding row.
 */
#include "platform/image/LosslessPngEstimate.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace tw::image {
namespace {

// Bands long enough for deflate to find a band's own repeats; together
// about a sixteenth of the picture, and every row of a small one.
constexpr std::size_t kBandRows = 16;
constexpr std::size_t kSampleShare = 16;
constexpr std::size_t kMinSampleRows = 64;
// Signature, header, data and end chunks.
constexpr std::size_t kPngOverhead = 57;

// The PNG Paeth predictor returns whichever neighbour lies closest to left + up - corner, and ties
// go to left, then up. With a=10, b=20, c=15: p=15, pa=5, pb=5, pc=0, so 15 is returned.
std::uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// One row in the picture's channels, filtered with whichever of the five
// PNG filters gives the smallest sum of signed bytes (what writers pick by),
// after its filter byte.
void FilterRow(const std::vector<std::uint8_t>& row, const std::vector<std::uint8_t>& above, std::size_t channels,
               std::array<std::vector<std::uint8_t>, 5>& candidates, std::vector<std::uint8_t>& out) {
  const std::size_t size = row.size();
  std::size_t bestSum = SIZE_MAX;
  std::size_t best = 0;
  for (std::size_t filter = 0; filter < candidates.size(); ++filter) {
    std::vector<std::uint8_t>& f = candidates[filter];
    f.resize(size);
    std::size_t sum = 0;
    for (std::size_t i = 0; i < size; ++i) {
      // At the row's first pixel, left and corner count as 0, as PNG treats bytes before the row.
      const int left = i >= channels ? row[i - channels] : 0;
      const int up = above[i];
      const int corner = i >= channels ? above[i - channels] : 0;
      int predicted = 0;
      switch (filter) {
        case 1: predicted = left; break;
        case 2: predicted = up; break;
        case 3: predicted = (left + up) / 2; break;
        case 4: predicted = Paeth(left, up, corner); break;
        default: break;
      }
      f[i] = static_cast<std::uint8_t>(row[i] - predicted);
      // This adds the byte's distance from zero as a signed value: 250 counts as 6, and 3 counts
      // as 3.
      sum += f[i] < 128 ? f[i] : 256 - f[i];
    }
    // The comparison is strict, so on a tie the lower filter number stays chosen.
    if (sum < bestSum) {
      bestSum = sum;
      best = filter;
    }
  }
  out.assign(1, static_cast<std::uint8_t>(best));
  out.insert(out.end(), candidates[best].begin(), candidates[best].end());
}

// Deflater counts the compressed bytes but keeps none of them: each pass overwrites the one 16 KiB
// buffer.
class Deflater {
 public:
  Deflater() {
    if (deflateInit(&stream_, Z_DEFAULT_COMPRESSION) != Z_OK) throw std::runtime_error("zlib cannot start");
  }
  ~Deflater() { deflateEnd(&stream_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  void Add(std::vector<std::uint8_t>& bytes, bool last) {
    stream_.next_in = bytes.data();
    stream_.avail_in = static_cast<uInt>(bytes.size());
    int code = Z_OK;
    // A full output buffer may mean more is pending, so the loop repeats. On the last call it runs
    // until deflate reports the stream's end.
    do {
      stream_.next_out = buffer_.data();
      stream_.avail_out = static_cast<uInt>(buffer_.size());
      code = deflate(&stream_, last ? Z_FINISH : Z_NO_FLUSH);
      if (code == Z_STREAM_ERROR) throw std::runtime_error("zlib failed");
      written_ += buffer_.size() - stream_.avail_out;
    } while (stream_.avail_out == 0 || (last && code != Z_STREAM_END));
  }
  std::size_t Written() const { return written_; }

 private:
  z_stream stream_{};
  std::array<std::uint8_t, 16384> buffer_{};
  std::size_t written_ = 0;
};

}  // namespace

std::size_t EstimateLosslessPng(const RgbaPixels& pixels, bool alpha) {
  const std::size_t width = pixels.width, height = pixels.height;
  // An empty picture, or pixel bytes shorter than width * height * 4, gives 0.
  if (width == 0 || height == 0 || pixels.bytes.size() < width * height * 4) return 0;
  const std::size_t channels = alpha ? 4 : 3;
  // For height 2000: max(125, 64) = 125 rows, giving 7 bands and 112 rows. For height 50: min(50,
  // 64) = 50, so every row is taken as one band.
  const std::size_t sampleRows = std::min(height, std::max(height / kSampleShare, kMinSampleRows));
  const bool whole = sampleRows == height;
  const std::size_t bandRows = whole ? height : kBandRows;
  const std::size_t bands = whole ? 1 : sampleRows / kBandRows;

  // Copies the first `channels` bytes of each RGBA pixel, which drops alpha when channels is 3.
  auto rowAt = [&](std::size_t y, std::vector<std::uint8_t>& row) {
    row.resize(width * channels);
    const std::uint8_t* rgba = pixels.bytes.data() + y * width * 4;
    for (std::size_t x = 0; x < width; ++x)
      std::copy_n(rgba + x * 4, channels, row.begin() + static_cast<std::ptrdiff_t>(x * channels));
  };
  Deflater deflater;
  std::vector<std::uint8_t> row, above, filtered;
  std::array<std::vector<std::uint8_t>, 5> candidates;
  std::size_t rowsTaken = 0;
  for (std::size_t band = 0; band < bands; ++band) {
    // Bands run from row 0 to the bottom. With height 2000 and 7 bands, band 3 starts at 3 * 1984
    // / 6 = 992, and band 6 covers 1984 to 1999.
    const std::size_t first = bands == 1 ? 0 : band * (height - bandRows) / (bands - 1);
    const std::size_t last = first + bandRows;
    // A band at the top predicts from a zero row, as PNG does for its first row.
    if (first == 0) above.assign(width * channels, 0);
    else rowAt(first - 1, above);
    for (std::size_t y = first; y < last; ++y) {
      rowAt(y, row);
      FilterRow(row, above, channels, candidates, filtered);
      deflater.Add(filtered, false);
      // The current row becomes the next row's `above`, and the old `above` is overwritten by
      // rowAt.
      std::swap(row, above);
      ++rowsTaken;
    }
  }
  // An empty last call finishes the stream, so deflate's pending output is counted.
  std::vector<std::uint8_t> none;
  deflater.Add(none, true);
  // 30000 bytes from 112 of 2000 rows give 30000 * 2000 / 112 = 535714, plus 57.
  return deflater.Written() * height / rowsTaken + kPngOverhead;
}

}  // namespace tw::image
