#pragma once
// One GIF of the GIF page through the optimiser. Runs on the page's single
// mission slot (the optimiser allows one run per process); Cancel comes from
// the UI thread. The mission mutex makes the outcome phase of Run and Cancel
// write the item's final state one at a time. Whatever ends without success
// leaves no output file behind.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "app/ui/missions/CPOutputMission.h"

namespace tw::modules::imagegif {

class CGGifOutParam;

// Run's results besides 0 and the optimiser's own nonzero results.
inline constexpr int kGifMissionCancelled = -1;
inline constexpr int kGifMissionNoOutput = -22;

class CGGifCompressMission : public ui::CPOutputMission {
 public:
  // Copies what it needs of the settings; later changes do not reach it.
  CGGifCompressMission(ui::InfoItemPtr item, const CGGifOutParam& settings);

  int Run() override;
  bool Cancel() override;

  // The optimiser's progress callback; the context is the mission.
  static int OnGifProgress(void* context, std::uint64_t done, std::uint64_t total);

 private:
  std::mutex mutex_;  // outcome phase of Run, and Cancel
  int targetWidth_ = 1;
  int targetHeight_ = 1;
  int level_ = 1;
  std::wstring outdir_;
  int outputType_ = 0;
};

}  // namespace tw::modules::imagegif
