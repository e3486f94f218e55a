#pragma once
// One listed media file of the video and GIF pages: its analysis results,
// the state of its mission and the texts its row shows.
// Items are shared: the list, the analysis worker and a running mission each
// hold a reference, so removing a row never frees an item under a worker;
// the last holder releases it. `listed` tells workers the row is gone.
// No file is kept open: the source is opened only while it is read.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace tw::ui {

class CPInfoItem {
 public:
  explicit CPInfoItem(std::wstring path);
  CPInfoItem(const CPInfoItem&) = delete;
  CPInfoItem& operator=(const CPInfoItem&) = delete;

  // Unique over the process run; messages name items by it, never by pointer.
  const std::uint64_t seq;

  std::wstring title;
  std::wstring fileName;
  std::wstring sizeText;
  std::wstring path;
  std::uint64_t sourceSize = 0;

  // Guarded by `mutex`.
  std::wstring durationText;
  std::wstring resolutionText;
  std::wstring statusText = L"--";
  std::wstring outputPath;
  std::wstring errorText;
  int code = 0;
  int width = 0;
  int height = 0;
  std::int64_t videoKbps = 0;
  double audioKbps = 0;
  int audioCodecId = 0;
  int videoCodecId = 0;
  std::int64_t frameCount = 0;
  double duration = 0;
  bool analysed = false;
  bool listed = true;
  bool analysisIdle = true;

  // Written by the page and the settings dialog on the UI thread.
  int mode = 1;
  int percent = 70;
  std::int64_t targetVideoBps = 0;
  std::int64_t targetAudioBps = 0;

  std::atomic<int> result{0};    // 0 none, 1 succeeded, 2 failed
  std::atomic<int> runState{0};  // 0 idle, 1 queued or running, 2 finished
  std::atomic<int> progress{0};  // percent

  mutable std::mutex mutex;

  // Marks the item as gone from its list; workers holding it drop their work.
  void Release();
  bool IsListed() const;
  // Analysis finished and succeeded, nothing pending: a mission may start.
  bool ReadyForMission() const;
  // Back to "not run": state, result, progress and status text.
  void ResetRun();
};

using InfoItemPtr = std::shared_ptr<CPInfoItem>;

// FFmpeg codec ids for the engine's codec names (exact, case-sensitive).
int AudioCodecIdForName(std::wstring_view name);
int VideoCodecIdForName(std::wstring_view name);

}  // namespace tw::ui
