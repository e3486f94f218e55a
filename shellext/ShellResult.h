#pragma once
// Result codes of the extension operations, with the values file-manager
// hosts written against COM expect.
#include <cstdint>

using HRESULT = std::int32_t;

inline constexpr HRESULT kHrOk = 0;
inline constexpr HRESULT kHrInvalidArg = static_cast<HRESULT>(0x80070057u);
