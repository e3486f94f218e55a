#pragma once
// Probing one listed media file and storing what its row and mission need.
#include <cstdint>

#include "app/ui/lists/CPInfoItem.h"

namespace tw::engine {
struct MCMediaInfo;
}  // namespace tw::engine

namespace tw::ui {

inline constexpr int kAnalyseFailed = -22;

// Video kbit/s from the file size when the probe has none: the whole rate
// less the audio's (64 kbit/s assumed for an audio stream without one).
// `audioKbps` is raised to 64 when that assumption is made.
std::int64_t EstimateVideoKbps(std::int64_t fileSize, double duration, bool hasAudio, double& audioKbps);

// Stores a probe's description in a still-listed item; 0, or kAnalyseFailed
// when the file states a length but has no usable bit rate (a GIF needs
// none). A file that states no length gets an unknown length and rate.
int StoreAnalysis(CPInfoItem& item, engine::MCMediaInfo& info);

// Probes the item's file: 0 on success, kAnalyseFailed otherwise, with the
// cause's text in the item's errorText. An item no longer listed is not
// probed; one removed meanwhile gets nothing stored.
int AnalyseMediaItem(CPInfoItem& item);

}  // namespace tw::ui
