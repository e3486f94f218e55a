#pragma once
// One item's job, run on a manager's worker slot. The mission holds its item,
// so a row removed while its mission runs lives on until the mission ends.
#include <atomic>
#include <memory>
#include <string>

#include "app/ui/missions/MissionState.h"

namespace tw::ui {

template <class Item>
class TMission {
 public:
  explicit TMission(std::shared_ptr<Item> it) : item(std::move(it)) {}
  virtual ~TMission() = default;
  TMission(const TMission&) = delete;
  TMission& operator=(const TMission&) = delete;

  // The whole job, on the worker thread; never takes the manager's lock.
  virtual int Run() = 0;
  // Asks a running job to stop; called on the UI thread.
  virtual bool Cancel() = 0;

  std::wstring errorText;
  std::shared_ptr<Item> item;
  std::atomic<MissionState> state{MissionState::Queued};

  bool Transit(MissionState from, MissionState to) { return state.compare_exchange_strong(from, to); }
};

template <class Item>
class TMissionCreateFactory {
 public:
  virtual ~TMissionCreateFactory() = default;
  virtual std::unique_ptr<TMission<Item>> CreateMission(const std::shared_ptr<Item>& item) = 0;
};

}  // namespace tw::ui
