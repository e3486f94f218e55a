#pragma once
// Raw loopback connections for tests that play a client of our servers.
#include <cstdint>

namespace twtest {

// A TCP connection to 127.0.0.1:port; -1 when it cannot be made.
int ConnectLoopback(std::uint16_t port);

}  // namespace twtest
