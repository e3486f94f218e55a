#pragma once
// Accelerator texts ("ctrl+shift+f2"): modifier names and one key name
// joined by "+", compared without case. The value keeps the modifier bits in
// the high word (1 alt, 2 ctrl, 4 shift) and the virtual key in the low word.
#include <cstdint>
#include <string_view>

namespace tw::ui {

inline constexpr std::uint32_t kAccelAlt = 1;
inline constexpr std::uint32_t kAccelCtrl = 2;
inline constexpr std::uint32_t kAccelShift = 4;

// 0 for an empty, unknown or over-long (more than 99 characters) text.
std::uint32_t ParseAccelerator(std::wstring_view text);
// The accelerator value of a key press with the toolkit's modifier bits.
std::uint32_t AcceleratorOf(unsigned key, unsigned modifiers);

}  // namespace tw::ui
