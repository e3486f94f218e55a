#pragma once
// How long a test waits for an event before it takes the wait for a hang. A
// wait ends as soon as its event comes, so the limit costs a quiet machine
// nothing and lets a loaded one pass on its first run.
namespace twtest {

inline constexpr int kHangLimitMs = 5 * 60 * 1000;

}  // namespace twtest
