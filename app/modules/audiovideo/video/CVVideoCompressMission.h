#pragma once
// One listed video to MP4 through the conversion engine. Runs on the page's
// single mission slot; Cancel comes from the UI thread. The mission mutex
// keeps Cancel off the task while Run deletes it, and makes the outcome
// phase of Run and Cancel write the item one at a time. Whatever ends
// without success leaves no output file and no reserved name behind.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "app/engine/MCConvertParam.h"
#include "app/engine/convert/MCConvertTask.h"
#include "app/ui/missions/CPOutputMission.h"

namespace tw::modules::audiovideo {

class CVVideoOutParam;

// Run's results besides 0 and the engine's own codes.
inline constexpr int kVideoMissionCancelled = -1;
inline constexpr int kVideoMissionNoGain = -1;
inline constexpr int kVideoMissionNoOutput = -22;
// Result codes stored in the item.
inline constexpr int kVideoCodeCancelled = ui::kMissionCodeCancelled;
inline constexpr int kVideoCodeNoGain = -2;
inline constexpr int kVideoCodePath = -3;

// What a mission takes from its item to describe the conversion.
struct VideoJob {
  int mode = 1;
  std::int64_t targetVideoBps = 0;
  std::int64_t targetAudioBps = 0;
  int audioCodecId = 0;
  int videoCodecId = 0;
};
engine::MCConvertParam BuildVideoConvertParam(const VideoJob& job, bool useHardware);

class CVVideoCompressMission : public ui::CPOutputMission, private engine::IProgressHandler {
 public:
  // Copies the output folder and location; later changes do not reach it.
  CVVideoCompressMission(ui::InfoItemPtr item, const CVVideoOutParam& settings);
  ~CVVideoCompressMission() override;

  int Run() override;
  bool Cancel() override;

 private:
  bool OnReadProgress(const std::wstring&, int64_t, int64_t) override { return true; }
  bool OnProgress(const std::wstring& name, int64_t done, int64_t total) override;
  void OnMergeStep(int, int) override {}

  // The engine's failure as the row shows it; never empty.
  std::wstring ErrorTextOf() const;
  bool hardware_ = true;
  std::wstring outdir_;
  int outputType_ = 0;
  std::mutex mutex_;  // guards task_ between Run and Cancel; the outcome phase
  std::unique_ptr<engine::MCConvertTask> task_;
};

}  // namespace tw::modules::audiovideo
