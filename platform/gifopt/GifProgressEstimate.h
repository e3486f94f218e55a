#pragma once
// The optimiser reports nothing while it works, so progress is an estimate
// from the time spent and the input's size: it rises quickly at first and
// ever more slowly, and stays below the end until the run has really ended.
#include <cstdint>

namespace tw {

inline constexpr std::uint64_t kGifProgressTotal = 1000;

// Progress in thousandths after elapsedMs on an input of inputBytes;
// rising with elapsedMs and always below kGifProgressTotal.
std::uint64_t EstimateGifProgress(std::uint64_t elapsedMs, std::uint64_t inputBytes);

}  // namespace tw
