#pragma once
// The video page's arithmetic, shared by the page, its settings dialog and
// its missions: target bit rates from a percent, the expected output size,
// the encoder options of a mode and the slider's value bubble.
#include <cstdint>
#include <map>
#include <string>

namespace tw::modules::audiovideo {

// Percent of a source rate in kbit/s, as bit/s: percent × kbps / 100
// truncated, × 1000. A percent of 0 or below gives no target (<= 0).
std::int64_t VideoTargetBps(std::int64_t percent, std::int64_t sourceKbps);
// 128000 above 128 kbit/s, else the source's rate in bit/s, truncated.
std::int64_t AudioTargetBps(double sourceKbps);
// (video + audio bit/s) × seconds / 8, in bytes; 0 for a non-positive result.
std::uint64_t ExpectedVideoBytes(std::int64_t videoBps, std::int64_t audioBps, double seconds);
// The x264-style encoder options of a compression mode.
std::map<std::string, std::string> VideoModeOptions(int mode);
// Slider positions 0..90 stand for 10..100 %; the bubble's x offset on a
// track `trackWidth` wide.
int SliderBubbleX(int position, int trackWidth);
// Slider position for a bit rate typed in the settings dialog.
int SliderPosForBitrate(std::int64_t bps, std::int64_t sourceKbps);

}  // namespace tw::modules::audiovideo
