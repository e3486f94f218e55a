#pragma once
// Life states of one mission. Every change is a compare-and-swap, so a cancel
// racing the end of a run resolves to exactly one outcome.
#include <atomic>
#include <cstdint>

#include "platform/win/Messages.h"

namespace tw::ui {

enum class MissionState : int { Queued = 1, Running = 2, Cancelling = 3, Cancelled = 4, Done = 5 };

// Outcome in wParam of the per-mission UM_MISSION_DONE.
inline constexpr tw::WPARAM kMissionSucceeded = 0;
inline constexpr tw::WPARAM kMissionFailed = 1;
inline constexpr tw::WPARAM kMissionCancelled = 2;

// lParam of UM_MISSION_DONE: 1 = every slot is idle; otherwise the finished
// item's sequence id shifted left by one (always even, never 1).
inline constexpr tw::LPARAM kMissionsAllDone = 1;
inline tw::LPARAM MissionDoneLParam(std::uint64_t seq) { return static_cast<tw::LPARAM>(seq << 1); }
inline std::uint64_t MissionDoneSeq(tw::LPARAM lParam) {
  return lParam == kMissionsAllDone ? 0 : static_cast<std::uint64_t>(lParam) >> 1;
}

}  // namespace tw::ui
