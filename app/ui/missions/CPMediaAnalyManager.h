#pragma once
// The per-list queue of media analyses: one worker thread at a time probes
// the waiting items in order and reports each result to the main window
// with UM_MEDIA_ANALYSED (wParam the result, lParam the item's sequence id).
// An item removed meanwhile is probed to the end but not reported.
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "app/ui/lists/CPIControler.h"
#include "platform/win/WinTypes.h"

namespace tw::ui {

class CPMediaAnalyManager : public IAnalysisQueue {
 public:
  using Poster = std::function<void(tw::UINT, tw::WPARAM, tw::LPARAM)>;
  using Analyser = std::function<int(CPInfoItem&)>;

  // `post` must not block; `analyse` defaults to the media probe.
  explicit CPMediaAnalyManager(Poster post, Analyser analyse = {});
  // Drops the items still waiting, then joins the worker (after the item in
  // work).
  ~CPMediaAnalyManager() override;
  CPMediaAnalyManager(const CPMediaAnalyManager&) = delete;
  CPMediaAnalyManager& operator=(const CPMediaAnalyManager&) = delete;

  void Enqueue(const InfoItemPtr& item) override;
  bool Remove(const InfoItemPtr& item) override;
  void Clear() override;
  // An analysis is waiting or running.
  bool Busy();

 private:
  void WorkerLoop();

  Poster post_;
  Analyser analyse_;
  std::mutex mutex_;  // guards pending_ and workerRunning_
  std::deque<InfoItemPtr> pending_;
  bool workerRunning_ = false;
  std::thread worker_;
};

}  // namespace tw::ui
