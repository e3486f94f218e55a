#pragma once
// Random numbers from the kernel (getrandom), for names that other
// processes must not guess.
#include <cstdint>

namespace tw {

// A uniformly random 32-bit value. Aborts only if the kernel cannot supply
// entropy at all, which no supported system does.
std::uint32_t RandomUInt32();

}  // namespace tw
