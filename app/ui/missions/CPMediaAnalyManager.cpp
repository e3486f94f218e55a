/*
 * Runs media analyses on one worker thread, which Enqueue starts on demand and which ends itself
 * when the queue empties. Each item's analysisIdle flag, set under the item's mutex, tells whether
 * it is waiting or in work; Remove and Clear set it again for items taken out before they ran.
 */
#include "app/ui/missions/CPMediaAnalyManager.h"

#include <algorithm>

#include "app/core/ui/WindowMessages.h"
#include "app/ui/missions/MediaAnalysis.h"

using namespace tw::core;

namespace tw::ui {

CPMediaAnalyManager::CPMediaAnalyManager(Poster post, Analyser analyse)
    : post_(std::move(post)), analyse_(analyse ? std::move(analyse) : Analyser(&AnalyseMediaItem)) {}

CPMediaAnalyManager::~CPMediaAnalyManager() {
  // Only the analysis in work is waited for.
  Clear();
  if (worker_.joinable()) worker_.join();
}

void CPMediaAnalyManager::Enqueue(const InfoItemPtr& item) {
  std::lock_guard lock(mutex_);
  {
    std::lock_guard itemLock(item->mutex);
    item->analysisIdle = false;
  }
  pending_.push_back(item);
  // The worker clears workerRunning_ under this same mutex just before it returns, so a new thread
  // starts only when none is looping.
  if (!workerRunning_) {
    workerRunning_ = true;
    // The previous worker has left its loop; it needs no lock to return.
    if (worker_.joinable()) worker_.join();
    worker_ = std::thread([this] { WorkerLoop(); });
  }
}

bool CPMediaAnalyManager::Remove(const InfoItemPtr& item) {
  std::lock_guard lock(mutex_);
  auto it = std::find(pending_.begin(), pending_.end(), item);
  if (it == pending_.end()) return false;
  {
    std::lock_guard itemLock(item->mutex);
    item->analysisIdle = true;
  }
  pending_.erase(it);
  return true;
}

void CPMediaAnalyManager::Clear() {
  std::lock_guard lock(mutex_);
  for (auto& item : pending_) {
    std::lock_guard itemLock(item->mutex);
    item->analysisIdle = true;
  }
  pending_.clear();
}

void CPMediaAnalyManager::WorkerLoop() {
  for (;;) {
    InfoItemPtr item;
    {
      std::lock_guard lock(mutex_);
      if (pending_.empty()) {
        workerRunning_ = false;
        return;
      }
      item = std::move(pending_.front());
      pending_.pop_front();
    }
    const int r = analyse_(*item);
    std::lock_guard itemLock(item->mutex);
    item->analysisIdle = true;
    // Reported only while the item is still listed; lParam carries the sequence id so the page can
    // find the row again.
    if (item->listed) post_(UM_MEDIA_ANALYSED, static_cast<tw::WPARAM>(r), static_cast<tw::LPARAM>(item->seq));
    // A removed item is released here when the list let go of it first.
  }
}

bool CPMediaAnalyManager::Busy() {
  std::lock_guard lock(mutex_);
  // Counts as busy while the worker still runs an analysis, even with nothing pending.
  return workerRunning_ || !pending_.empty();
}

}  // namespace tw::ui
