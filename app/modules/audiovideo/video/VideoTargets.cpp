#include "app/modules/audiovideo/video/VideoTargets.h"

#include <algorithm>

#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"

namespace tw::shell {

std::int64_t VideoTargetBps(std::int64_t percent, std::int64_t sourceKbps) { return percent * sourceKbps / 100 * 1000; }

std::int64_t AudioTargetBps(double sourceKbps) {
  if (sourceKbps > 128) return 128000;
  return static_cast<std::int64_t>(sourceKbps * 1000);
}

std::uint64_t ExpectedVideoBytes(std::int64_t videoBps, std::int64_t audioBps, double seconds) {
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
      return {};
  }
}

int SliderBubbleX(int position, int trackWidth) { return std::max(0, position * trackWidth / 90); }

int SliderPosForBitrate(std::int64_t bps, std::int64_t sourceKbps) {
  if (sourceKbps <= 0) return 0;
  const std::int64_t pos = bps * 100 / (sourceKbps * 1000) - 10;
  return static_cast<int>(std::clamp<std::int64_t>(pos, 0, 90));
}

VideoSummary MakeVideoSummary(int succeeded, int failed, int cancelled, int done) {
  VideoSummary s;
  if (succeeded == 0 && cancelled == 0) {
    if (done == 0) return s;  // a stop before any mission began: nothing ran
    s.shown = true;
    s.type = 1;
    s.text = FormatWString(TrText(L"压缩失败: 共%d个文件"), done);
    return s;
  }
  if (succeeded == 0 && failed == 0) return s;
  s.shown = true;
  s.type = done == succeeded ? 0 : 3;
  s.text = failed < 1 ? FormatWString(TrText(L"成功%d个文件"), succeeded)
                      : FormatWString(TrText(L"成功%d个文件，失败%d个文件"), succeeded, failed);
  if (cancelled > 0) s.text += FormatWString(TrText(L"，用户取消%d个文件"), cancelled);
  return s;
}

}  // namespace tw::shell
