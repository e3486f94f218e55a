#include "GifProgressEstimate.h"

#include <algorithm>
#include <cmath>

namespace tw {
namespace {

// Time constant of the curve: about a second per 4 MB of input, at least a
// quarter of a second. At one time constant the bar stands at 63 %.
double TimeConstantMs(std::uint64_t inputBytes) {
  return std::max(250.0, static_cast<double>(inputBytes) / 4000.0);
}

}  // namespace

std::uint64_t EstimateGifProgress(std::uint64_t elapsedMs, std::uint64_t inputBytes) {
  const double fraction = 1.0 - std::exp(-static_cast<double>(elapsedMs) / TimeConstantMs(inputBytes));
  const auto done = static_cast<std::uint64_t>(fraction * (kGifProgressTotal - 1));
  return std::min<std::uint64_t>(done, kGifProgressTotal - 1);
}

}  // namespace tw
