// The picture pool on plain work items: every file once, counts reported in
// order on the caller's thread, a stop that leaves no thread working, and
// the thread counts by package.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/modules/documents/office/OfficePicturePool.h"

using namespace tw::modules::documents;

namespace {

// Names run f0 to f(n-1), so index i holds fi; the test below depends on this when it erases index
// 7 to drop f7.
std::vector<std::wstring> Files(int n) {
  std::vector<std::wstring> files;
  for (int i = 0; i < n; ++i) files.push_back(L"f" + std::to_wstring(i));
  return files;
}

// Each row gives bytes, processors and the expected zip threads. Below 8 MiB the answer is one
// thread, at 8 MiB it is two, and from 30 MiB up it is four on eight processors. The processor
// count caps it (2 gives 2), and the floor is one (0 processors gives 1).
TEST(OfficePicturePool, ThreadsByPackage) {
  struct Row {
    std::uint64_t bytes;
    unsigned processors, zip;
  };
  for (const Row r : {Row{0, 8, 1}, Row{21 << 10, 8, 1}, Row{(8u << 20) - 1, 8, 1}, Row{8u << 20, 8, 2},
                      Row{30u << 20, 8, 4}, Row{1ull << 32, 8, 4}, Row{1ull << 32, 2, 2}, Row{1ull << 32, 0, 1}}) {
    SCOPED_TRACE(testing::Message() << r.bytes << " bytes, " << r.processors << " processors");
    EXPECT_EQ(OfficeZipThreads(r.bytes, r.processors), r.zip);
  }
  struct PictureRow {
    std::size_t pictures;
    unsigned processors, threads;
  };
  // Picture threads follow the picture count up to four on eight processors: 3 pictures give 3 and
  // 40 give 4. The processor count caps them, and one is the floor for zero pictures or zero
  // processors.
  for (const PictureRow r : {PictureRow{0, 8, 1}, PictureRow{1, 8, 1}, PictureRow{3, 8, 3}, PictureRow{40, 8, 4},
                             PictureRow{40, 2, 2}, PictureRow{40, 0, 1}}) {
    SCOPED_TRACE(testing::Message() << r.pictures << " pictures, " << r.processors << " processors");
    EXPECT_EQ(OfficePictureThreads(r.pictures, r.processors), r.threads);
  }
}

TEST(OfficePicturePool, EveryFileOnceAndCountsInOrderOnTheCallersThread) {
  for (const unsigned threads : {1u, 3u, 8u}) {
    SCOPED_TRACE(threads);
    const auto files = Files(25);
    std::mutex mutex;
    std::vector<std::wstring> done;
    std::atomic<int> running{0}, most{0};
    std::vector<std::size_t> counts;
    const auto caller = std::this_thread::get_id();
    OfficePicturePoolCalls calls;
    calls.work = [&](const std::wstring& file) {
      const int now = ++running;
      // The compare_exchange loop raises most to the highest running count seen. A failed exchange
      // reloads seen and retries only while now is still larger, so most ends as the peak
      // concurrency.
      for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
      }
      // done is only touched under the lock, which is taken after the concurrency sample so the
      // sample is not serialized by it.
      std::lock_guard lock(mutex);
      --running;
      // f7 throws after running was decremented, so the count stays balanced while the pool has to
      // absorb the exception.
      if (file == L"f7") throw std::runtime_error("a broken picture");  // the others go on
      done.push_back(file);
    };
    calls.handled = [&](std::size_t n) {
      // Every count has to arrive on the thread that called RunOfficePicturePool, never on a
      // worker.
      EXPECT_EQ(std::this_thread::get_id(), caller);
      counts.push_back(n);
    };
    ASSERT_TRUE(RunOfficePicturePool(files, threads, calls));
    std::sort(done.begin(), done.end());
    auto expected = files;
    expected.erase(expected.begin() + 7);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(done, expected);
    ASSERT_EQ(counts.size(), files.size());
    // The throwing file is missing from done but still counted: handled sees 1 to 25 in order, one
    // call per file.
    for (std::size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(counts[i], i + 1);
    EXPECT_LE(most.load(), static_cast<int>(threads));
  }
  // No files: nothing runs and nothing is reported.
  OfficePicturePoolCalls none;
  none.work = [](const std::wstring&) { ADD_FAILURE(); };
  none.handled = [](std::size_t) { ADD_FAILURE(); };
  // An empty list returns true without calling work or handled.
  EXPECT_TRUE(RunOfficePicturePool({}, 4, none));
}

TEST(OfficePicturePool, AStopEndsTheRunWithEveryThreadJoined) {
  const auto files = Files(200);
  std::atomic<bool> stop{false}, returned{false};
  std::atomic<int> started{0}, afterReturn{0};
  std::size_t reported = 0;
  OfficePicturePoolCalls calls;
  calls.work = [&](const std::wstring&) {
    // Any work call after RunOfficePicturePool returned raises afterReturn, so a zero shows every
    // worker was joined.
    if (returned.load()) ++afterReturn;
    // The fifth started file sets the flag that stopRequested reports.
    if (++started == 5) stop.store(true);  // as the owner's Stop does, from another thread
  };
  calls.stopRequested = [&] { return stop.load(); };
  calls.handled = [&](std::size_t n) { reported = n; };
  // A stopped run returns false.
  EXPECT_FALSE(RunOfficePicturePool(files, 4, calls));
  returned.store(true);
  // Each of the other threads finishes at most the file it holds.
  EXPECT_GE(started.load(), 5);
  EXPECT_LE(started.load(), 5 + 3);
  // The last reported count can lag the files started but never pass them.
  EXPECT_LE(reported, static_cast<std::size_t>(started.load()));
  EXPECT_EQ(afterReturn.load(), 0);
}

}  // namespace
