/*
 * Counts live Seats in one process-wide atomic; Threads divides the hardware threads by that
 * count, never below one. Example: 8 threads and 3 seats give 2 each.
 */
#include "platform/image/ProcessorShare.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace tw::image {
namespace {
std::atomic<int> g_running{0};
}  // namespace

ProcessorShare::Seat::Seat() { ++g_running; }

ProcessorShare::Seat::~Seat() { --g_running; }

int ProcessorShare::Threads() {
  static const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return std::max(1, cores / std::max(1, g_running.load()));
}

}  // namespace tw::image
