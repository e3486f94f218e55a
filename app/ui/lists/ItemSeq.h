#pragma once
// Sequence ids of list items: unique over the process run across every
// list, so a posted message names its item without a pointer.
#include <atomic>
#include <cstdint>

namespace tw::ui {

inline std::uint64_t NextItemSeq() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1);
}

}  // namespace tw::ui
