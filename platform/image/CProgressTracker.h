#pragma once
// Turns the steps of one compression into rising progress for the caller's
// IMonitorProgress, and remembers a stop request. ImageMagick may report from
// several of its threads at once; reports are serialised here.
#include <atomic>
#include <mutex>

#include <Magick++.h>

namespace tw::image {

class IMonitorProgress;

class CProgressTracker {
 public:
  static constexpr int kTotal = 1000;

  explicit CProgressTracker(IMonitorProgress* sink);

  // The range of "done" that the next reports fill, in thousandths.
  void SetStage(int from, int to);
  // fraction of the current stage; false once a stop was asked for.
  bool Report(double fraction);
  // Asks the sink whether to go on; false once a stop was asked for.
  bool Checkpoint();
  bool Stopped() const { return stopped_.load(); }
  int LastDone() const;

  // Installed as ImageMagick's progress monitor with this tracker as client data.
  static MagickCore::MagickBooleanType Monitor(const char* text, MagickCore::MagickOffsetType offset,
                                               MagickCore::MagickSizeType extent, void* client);

 private:
  IMonitorProgress* sink_;
  std::atomic<bool> stopped_{false};
  mutable std::mutex mutex_;
  // guarded by mutex_
  int from_ = 0;
  int to_ = 0;
  int last_ = -1;
};

}  // namespace tw::image
