/*
 * Stateless arithmetic for the video page. It covers rate targets from a percent, the expected
 * output size, the encoder options of a mode, and the mapping between slider positions and rates.
 */
#include "app/modules/audiovideo/video/VideoTargets.h"

#include <algorithm>

namespace tw::modules::audiovideo {

// Truncates before multiplying by 1000: 65 % of 1999 gives 129935 / 100 = 1299, then 1299000.
std::int64_t VideoTargetBps(std::int64_t percent, std::int64_t sourceKbps) { return percent * sourceKbps / 100 * 1000; }

std::int64_t AudioTargetBps(double sourceKbps) {
  // Any source above 128 kbit/s is capped at 128000 bit/s.
  if (sourceKbps > 128) return 128000;
  return static_cast<std::int64_t>(sourceKbps * 1000);
}

std::uint64_t ExpectedVideoBytes(std::int64_t videoBps, std::int64_t audioBps, double seconds) {
  // The factor 0.125 turns bits into bytes: (1200000 + 128000) × 60 × 0.125 = 9960000.
  const double bytes = static_cast<double>(videoBps + audioBps) * seconds * 0.125;
  return bytes > 0 ? static_cast<std::uint64_t>(bytes) : 0;
}

std::map<std::string, std::string> VideoModeOptions(int mode) {
  switch (mode) {
    case 0:
      return {{"preset", "veryfast"}, {"tune", "zerolatency"}};
    case 1:
      return {{"preset", "medium"}};
    case 2:
      return {{"preset", "veryslow"}, {"tune", "film"}};
    default:
      // An unknown mode gets no options.
      return {};
  }
}

int SliderBubbleX(int position, int trackWidth) { return std::max(0, position * trackWidth / 90); }

int SliderPosForBitrate(std::int64_t bps, std::int64_t sourceKbps) {
  if (sourceKbps <= 0) return 0;
  // A rate above the source clamps to 90, and a rate below 10 % clamps to 0.
  const std::int64_t pos = bps * 100 / (sourceKbps * 1000) - 10;
  return static_cast<int>(std::clamp<std::int64_t>(pos, 0, 90));
}

}  // namespace tw::modules::audiovideo
