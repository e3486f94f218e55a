#pragma once
// Queues an item's missions, runs them on worker slots and reports each
// finished mission to the main window. One design for every page: the item
// type and how an item is reset on queueing are the only differences.
//
// Item needs: `path`, `mutex`, `errorText` (guarded), `seq`, an atomic
// `runState`, `ReadyForMission()`, `ResetRun()`. Traits::OnQueued(Item&)
// runs when a mission is queued; Traits::kKeepsResults says whether
// TakeResults is ever called (else no results are kept).
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/core/ui/WindowMessages.h"
#include "app/ui/missions/TMission.h"

namespace tw::ui {

struct NoQueueReset {
  // The video and GIF pages take the run's results for their summary.
  static constexpr bool kKeepsResults = true;
  template <class Item>
  static void OnQueued(Item&) {}
};

template <class Item, class Traits = NoQueueReset>
class TMissionManager {
 public:
  using ItemPtr = std::shared_ptr<Item>;
  using Mission = TMission<Item>;
  using Poster = std::function<void(tw::UINT, tw::WPARAM, tw::LPARAM)>;

  // `post` delivers to the main window and must not block.
  TMissionManager(TMissionCreateFactory<Item>* factory, Poster post, int slotCount = 1)
      : factory_(factory), post_(std::move(post)), slots_(slotCount < 1 ? 1 : slotCount) {}

  // Drops the queue and cancels the running missions before it joins, so it
  // never waits for a whole conversion.
  ~TMissionManager() {
    CancelAll();
    wake_.notify_all();
    for (auto& slot : slots_)
      if (slot.thread.joinable()) slot.thread.join();
  }

  TMissionManager(const TMissionManager&) = delete;
  TMissionManager& operator=(const TMissionManager&) = delete;

  bool AddMission(const ItemPtr& item) {
    std::lock_guard lock(mutex_);
    Queue(item);
    Dispatch();
    wake_.notify_all();
    return true;
  }

  bool CancelMission(const ItemPtr& item) {
    std::lock_guard lock(mutex_);
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
      if ((*it)->item == item) {
        item->ResetRun();
        queue_.erase(it);
        return true;
      }
    }
    for (auto& slot : slots_)
      if (slot.current && slot.current->item == item) CancelRunning(*slot.current);
    return true;
  }

  void CancelAll() {
    std::lock_guard lock(mutex_);
    for (auto& m : queue_) m->item->ResetRun();
    queue_.clear();
    for (auto& slot : slots_)
      if (slot.current) CancelRunning(*slot.current);
  }

  // A row's start button, with the item's run state: an idle or finished
  // item (0 or 2) is queued, a queued or running one is cancelled.
  void ConvertOne(const ItemPtr& item, int state) {
    if (state == 0 || state == 2)
      AddMission(item);
    else
      CancelMission(item);
  }

  // The start button: every idle or finished item, in list order; queued and
  // running items are left alone. All are queued before a worker looks, so a
  // quick first mission cannot find the queue empty and report the run done.
  void StartAll(const std::vector<ItemPtr>& items) {
    std::lock_guard lock(mutex_);
    for (const auto& item : items) {
      const int state = item->runState.load();
      if (state == 0 || state == 2) Queue(item);
    }
    Dispatch();
    wake_.notify_all();
  }

  // Path -> error message of its first run since the last call ("" = success).
  void TakeResults(std::map<std::wstring, std::wstring>& out) {
    std::lock_guard lock(mutex_);
    out.clear();
    out.swap(results_);
  }

  int Running() const { return running_.load(); }

 private:
  struct Slot {
    std::thread thread;
    bool started = false;
    std::unique_ptr<Mission> current;
  };

  static void CancelRunning(Mission& m) {
    if (m.Transit(MissionState::Running, MissionState::Cancelling)) m.Cancel();
  }

  // With mutex_ held.
  void Queue(const ItemPtr& item) {
    for (const auto& m : queue_)
      if (m->item == item) return;
    Traits::OnQueued(*item);
    queue_.push_back(factory_->CreateMission(item));
  }

  // With mutex_ held.
  void Dispatch() {
    for (size_t i = 0; i < slots_.size(); ++i) {
      if (running_.load() == static_cast<int>(slots_.size())) return;
      Slot& slot = slots_[i];
      if (slot.started) continue;
      // The previous thread has left its loop; it needs no lock to return.
      if (slot.thread.joinable()) slot.thread.join();
      slot.started = true;
      running_.fetch_add(1);
      slot.thread = std::thread([this, i] { WorkerLoop(slots_[i]); });
    }
  }

  void WorkerLoop(Slot& slot) {
    for (;;) {
      std::unique_lock lock(mutex_);
      if (queue_.empty()) {
        slot.started = false;
        const bool last = running_.fetch_sub(1) == 1;
        lock.unlock();
        if (last) post_(core::UM_MISSION_DONE, 0, kMissionsAllDone);
        return;
      }
      for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if ((*it)->item->ReadyForMission()) {
          slot.current = std::move(*it);
          queue_.erase(it);
          break;
        }
      }
      if (!slot.current) {
        // Wait for an analysis to finish; a new mission or a cancel wakes early.
        wake_.wait_for(lock, std::chrono::milliseconds(100));
        continue;
      }
      Mission* m = slot.current.get();
      m->Transit(MissionState::Queued, MissionState::Running);
      lock.unlock();

      m->Run();

      const MissionState before = m->state.exchange(MissionState::Done);
      const bool cancelled = before == MissionState::Cancelling;
      std::wstring error;
      {
        std::lock_guard itemLock(m->item->mutex);
        error = m->item->errorText;
      }
      const std::uint64_t seq = m->item->seq;
      lock.lock();
      if constexpr (Traits::kKeepsResults) results_.emplace(m->item->path, error);
      slot.current.reset();
      lock.unlock();
      post_(core::UM_MISSION_DONE, cancelled ? kMissionCancelled : (error.empty() ? kMissionSucceeded : kMissionFailed),
            MissionDoneLParam(seq));
    }
  }

  TMissionCreateFactory<Item>* factory_;
  Poster post_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::map<std::wstring, std::wstring> results_;
  std::vector<std::unique_ptr<Mission>> queue_;
  std::vector<Slot> slots_;
  std::atomic<int> running_{0};
};

}  // namespace tw::ui
