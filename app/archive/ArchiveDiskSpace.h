#pragma once
// Free space for an extraction, as an ordinary user may use it.
#include <cstdint>
#include <string>

namespace tw::archive {

// Bytes an unprivileged user may still write below the nearest existing
// folder of an absolute path (blocks reserved for root left out); the largest
// value when the file system does not tell its size (unknown is not full);
// 0 when nothing of the path exists or the file system cannot be asked.
std::uint64_t AvailableBytesFor(const std::wstring& path);

// Room a stage of unknown size (a compressed stream unpacked to the work
// folder) leaves on its disk for the desktop. Measured as the stage writes,
// so a small stage fits on a nearly full disk: its writer looks again each
// time it has written kStageLook more, well below the reserve.
inline constexpr std::uint64_t kStageReserve = std::uint64_t{64} << 20;
inline constexpr std::uint64_t kStageLook = std::uint64_t{4} << 20;

// a + b, or the largest value when the sum does not fit.
inline std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) { return a + b < a ? UINT64_MAX : a + b; }

}  // namespace tw::archive
