#pragma once
// Collects a mission manager's posts to the main window, from any thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "app/core/ui/WindowMessages.h"
#include "app/ui/missions/MissionState.h"

namespace twtest {

struct MissionPost {
  tw::WPARAM w;
  tw::LPARAM l;
  bool operator==(const MissionPost&) const = default;
};

class MissionMailbox {
 public:
  void Deliver(tw::UINT msg, tw::WPARAM w, tw::LPARAM l) {
    EXPECT_EQ(msg, tw::core::UM_MISSION_DONE);
    std::lock_guard lock(mutex_);
    posts_.push_back({w, l});
    cv_.notify_all();
  }
  // Every post once `count` all-done messages have come; a test that waits
  // longer than the deadline fails instead of hanging.
  std::vector<MissionPost> WaitAllDone(size_t count = 1) {
    std::unique_lock lock(mutex_);
    const bool came = cv_.wait_for(lock, kDeadline, [&] {
      return std::count_if(posts_.begin(), posts_.end(), [](const MissionPost& p) {
               return p.l == tw::ui::kMissionsAllDone;
             }) >= static_cast<long>(count);
    });
    EXPECT_TRUE(came) << "fewer than " << count << " all-done posts came";
    return posts_;
  }
  void WaitPosts(size_t n) {
    std::unique_lock lock(mutex_);
    EXPECT_TRUE(cv_.wait_for(lock, kDeadline, [&] { return posts_.size() >= n; })) << "fewer than " << n << " posts came";
  }

  static constexpr std::chrono::seconds kDeadline{120};

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<MissionPost> posts_;
};

}  // namespace twtest
