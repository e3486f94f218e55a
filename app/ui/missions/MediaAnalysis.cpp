/*
 * Probes a media file and stores its dimensions, length, rates and codecs on the item, estimating
 * the video rate from the file size when the file states none. Any failure leaves a cause text in
 * the item's errorText.
 */
#include "app/ui/missions/MediaAnalysis.h"

#include <memory>

#include "app/core/text/FailCause.h"
#include "app/core/text/SizeFormat.h"
#include "app/core/text/TextUtil.h"
#include "app/engine/probe/MCMediaInfo.h"
#include "app/engine/probe/MCMediaProbe.h"
#include "platform/base/WideFormat.h"

using namespace tw::core;
using namespace tw::engine;

namespace tw::ui {

std::int64_t EstimateVideoKbps(std::int64_t fileSize, double duration, bool hasAudio, double& audioKbps) {
  if (duration == 0) return 0;
  if (hasAudio && audioKbps <= 0) audioKbps = 64;
  // Total kbps is bytes per second times 8 over 1000: 10,000,000 bytes over 100 s gives 800, and
  // subtracting 64 for audio of unknown rate leaves 736.
  const auto total = static_cast<std::int64_t>(static_cast<double>(fileSize) / duration * 8 / 1000);
  return static_cast<std::int64_t>(static_cast<double>(total) - audioKbps);
}

int StoreAnalysis(CPInfoItem& item, MCMediaInfo& info) {
  std::int64_t v = info.bestVideo.bitRate;
  double audioKbps = info.bestAudio.bitRate;
  const bool timed = info.duration > 0;
  if (v == 0 && timed) {
    v = EstimateVideoKbps(info.fileSize, info.duration, info.hasAudio, audioKbps);
    if (v > 0)
      info.bestVideo.bitRate = v;
    else
      v = 0;
  }
  // A file that states no length (a recorder's or a pipe's Matroska or
  // WebM) is listed with its length and rate unknown; one whose stated
  // length its size cannot fill is not.
  if (v == 0 && timed && info.formatName != L"gif") return kAnalyseFailed;

  std::lock_guard lock(item.mutex);
  // An item removed from the list during the probe is left untouched, yet this still counts as
  // success.
  if (!item.listed) return 0;
  item.width = info.bestVideo.width;
  item.height = info.bestVideo.height;
  item.resolutionText = tw::FormatWide(L"%d×%d", item.width, item.height);
  item.duration = timed ? info.duration : 0;
  // Files without a stated length get duration 0 and pass -1 to FormatDuration.
  item.durationText = FormatDuration(timed ? static_cast<int>(item.duration) : -1);
  item.frameCount = info.bestVideo.frameCount;
  item.videoKbps = v;
  item.audioKbps = audioKbps;
  item.audioCodecId = AudioCodecIdForName(Utf8ToWide(info.bestAudio.codecName));
  item.videoCodecId = VideoCodecIdForName(info.bestVideo.codecName);
  item.analysed = true;
  return 0;
}

int AnalyseMediaItem(CPInfoItem& item) {
  if (item.path.empty() || !item.IsListed()) return kAnalyseFailed;
  MCMediaProbe probe;
  std::unique_ptr<MCMediaInfo> info(probe.Probe(WideToUtf8(item.path).c_str()));
  FailCause cause = FailCause::Damaged;  // a stated length its data cannot fill: cut short
  // The probe's own cause is used only when it returned no info; a rejected store keeps Damaged.
  if (!info)
    cause = probe.FailureCause();
  else if (StoreAnalysis(item, *info) == 0)
    return 0;
  std::lock_guard lock(item.mutex);
  item.errorText = FailCauseText(cause);
  return kAnalyseFailed;
}

}  // namespace tw::ui
