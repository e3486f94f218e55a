/*
 * Maps each stage's progress onto a scale of 0 to kTotal inside the band that SetStage last set,
 * and passes only rising values to the sink. A stop is latched once the sink refuses a report or a
 * checkpoint. Monitor is the library's callback and feeds Report.
 */
#include "platform/image/CProgressTracker.h"

#include <algorithm>

#include "platform/image/IMonitorProgress.h"

namespace tw::image {

CProgressTracker::CProgressTracker(IMonitorProgress* sink) : sink_(sink) {}

void CProgressTracker::SetStage(int from, int to) {
  std::lock_guard lock(mutex_);
  from_ = std::clamp(from, 0, kTotal);
  to_ = std::clamp(to, from_, kTotal);
}

bool CProgressTracker::Report(double fraction) {
  if (stopped_.load()) return false;
  std::lock_guard lock(mutex_);
  if (!(fraction >= 0.0)) fraction = 0.0;  // NaN as well
  if (fraction > 1.0) fraction = 1.0;
  // A stage from 200 to 600 at fraction 0.5 gives 200 + 400 * 0.5 = 400.
  const int done = from_ + static_cast<int>((to_ - from_) * fraction);
  // Equal or lower values are not sent, so the sink only sees progress rise; last_ starts at -1 so
  // the first 0 still goes out.
  if (done <= last_) return !stopped_.load();
  last_ = done;
  if (sink_ != nullptr && !sink_->OnProgress(nullptr, done, kTotal)) stopped_.store(true);
  return !stopped_.load();
}

bool CProgressTracker::Checkpoint() {
  if (stopped_.load()) return false;
  if (sink_ != nullptr) {
    std::lock_guard lock(mutex_);
    if (!sink_->IsContinue()) stopped_.store(true);
  }
  return !stopped_.load();
}

int CProgressTracker::LastDone() const {
  std::lock_guard lock(mutex_);
  return last_;
}

MagickCore::MagickBooleanType CProgressTracker::Monitor(const char*, MagickCore::MagickOffsetType offset,
                                                        MagickCore::MagickSizeType extent, void* client) {
  auto* self = static_cast<CProgressTracker*>(client);
  // offset + 1, so the last step (offset extent - 1) reports a whole stage.
  const double fraction = extent > 0 ? static_cast<double>(offset + 1) / static_cast<double>(extent) : 0.0;
  return self->Report(fraction) ? MagickCore::MagickTrue : MagickCore::MagickFalse;
}

}  // namespace tw::image
