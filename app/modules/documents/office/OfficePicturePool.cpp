#include "app/modules/documents/office/OfficePicturePool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace tw::modules::documents {

namespace {

constexpr unsigned kMaxPictureThreads = 4;
constexpr unsigned kMaxZipThreads = 4;
constexpr std::uint64_t kZipBytesPerThread = 8ull << 20;
// How often the caller's thread looks at the stop request while it waits.
constexpr auto kStopPoll = std::chrono::milliseconds(50);

}  // namespace

unsigned OfficePictureThreads(std::size_t pictures, unsigned processors) {
  const std::size_t bound = std::min<std::size_t>({pictures, kMaxPictureThreads, std::max(processors, 1u)});
  return static_cast<unsigned>(std::max<std::size_t>(bound, 1));
}

unsigned OfficeZipThreads(std::uint64_t unpackedBytes, unsigned processors) {
  const std::uint64_t wanted = unpackedBytes / kZipBytesPerThread + 1;
  return static_cast<unsigned>(std::min<std::uint64_t>({wanted, kMaxZipThreads, std::max(processors, 1u)}));
}

bool RunOfficePicturePool(const std::vector<std::wstring>& files, unsigned threads, const OfficePicturePoolCalls& calls) {
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t finished = 0;  // guarded by mutex
  std::atomic<bool> stop{false};
  const auto stopping = [&] {
    if (!stop.load() && calls.stopRequested && calls.stopRequested()) stop.store(true);
    return stop.load();
  };
  std::vector<std::jthread> pool;
  // Ends the pool's threads on every way out: a stop, the end of the files,
  // or an exception from a callback or from starting a thread.
  struct Joiner {
    std::vector<std::jthread>& pool;
    std::atomic<bool>& stop;
    ~Joiner() {
      stop.store(true);
      for (auto& t : pool)
        if (t.joinable()) t.join();
    }
  } joiner{pool, stop};
  const unsigned count = std::min<unsigned>(std::max(threads, 1u), static_cast<unsigned>(files.size()));
  for (unsigned t = 0; t < count; ++t) {
    pool.emplace_back([&] {
      while (!stopping()) {
        const std::size_t i = next.fetch_add(1);
        if (i >= files.size()) break;
        try {
          if (calls.work) calls.work(files[i]);
        } catch (...) {
          // The picture stays as it was; the others go on.
        }
        std::lock_guard lock(mutex);
        ++finished;
        changed.notify_all();
      }
    });
  }
  std::size_t reported = 0;
  while (reported < files.size()) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, kStopPoll, [&] { return finished > reported; });
    const std::size_t now = finished;
    lock.unlock();
    while (reported < now) {
      ++reported;
      if (calls.handled) calls.handled(reported);
    }
    if (reported < files.size() && stopping()) return false;
  }
  return true;
}

}  // namespace tw::modules::documents
