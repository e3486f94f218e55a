#pragma once
// Human-readable sizes and durations.
#include <cstdint>
#include <string>

namespace tw::core {

// "%lld.%d %s": 1536 -> "1.5 KB"; units B, KB, MB, GB, TB (TB keeps counting).
std::wstring FormatFileSize(std::uint64_t bytes);
// "hh:mm:ss" with hours not wrapped at 24; a negative value gives tr "未知".
std::wstring FormatDuration(int seconds);

}  // namespace tw::core
