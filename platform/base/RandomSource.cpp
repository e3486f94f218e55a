/*
 * Fills a 32-bit value from getrandom, looping over short reads and EINTR, and aborts on any other
 * error.
 */
#include "RandomSource.h"

#include <cerrno>
#include <cstdlib>
#include <sys/random.h>

namespace tw {

std::uint32_t RandomUInt32() {
  std::uint32_t value = 0;
  auto* p = reinterpret_cast<unsigned char*>(&value);
  std::size_t got = 0;
  while (got < sizeof value) {
    const ssize_t n = getrandom(p + got, sizeof value - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::abort();
    }
    got += static_cast<std::size_t>(n);
  }
  return value;
}

}  // namespace tw
