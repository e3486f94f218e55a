// The memory budget that compressions share: admission by size, first come
// first served, a picture larger than the budget alone, a stop while waiting;
// and, through the library, big photos compressing side by side.
#include <Magick++.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/image/CMagickRuntime.h"
#include "platform/image/ImageLibrary.h"
#include "platform/image/PixelBudget.h"
#include "tests/platform/image/ImageFixtures.h"
#include "tests/platform/image/ImageTestEnv.h"

using namespace tw::image;
using twtest::Fixture;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Acquires on a thread of its own and records when it got in.
class Waiter {
 public:
  Waiter(PixelBudget& budget, std::uint64_t bytes, std::atomic<bool>* stop = nullptr)
      : thread_([this, &budget, bytes, stop] {
          PixelBudget::Lease lease = budget.Acquire(bytes, [stop] { return stop == nullptr || !stop->load(); });
          admitted_ = static_cast<bool>(lease);
          done_ = true;
          while (admitted_ && !release_) std::this_thread::sleep_for(5ms);
        }) {}
  ~Waiter() {
    release_ = true;
    thread_.join();
  }
  bool Done() const { return done_; }
  bool Admitted() const { return admitted_; }
  void Release() { release_ = true; }

 private:
  std::atomic<bool> done_{false}, admitted_{false}, release_{false};
  std::thread thread_;
};

bool WaitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 400 && !condition(); ++i) std::this_thread::sleep_for(5ms);
  return condition();
}

}  // namespace

TEST(PixelBudgetTest, AdmitsWhatFitsAndQueuesTheRestInOrder) {
  PixelBudget budget(100);
  PixelBudget::Lease first = budget.Acquire(60, nullptr);
  ASSERT_TRUE(first);
  EXPECT_EQ(budget.Held(), 60u);
  Waiter big(budget, 50);  // does not fit beside the first
  ASSERT_TRUE(WaitFor([&] { return budget.Held() == 60u; }));
  std::this_thread::sleep_for(50ms);
  Waiter small(budget, 10);  // would fit, but comes after the waiting one
  std::this_thread::sleep_for(150ms);
  EXPECT_FALSE(big.Done());
  EXPECT_FALSE(small.Done());
  first = PixelBudget::Lease();
  ASSERT_TRUE(WaitFor([&] { return big.Done() && small.Done(); }));
  EXPECT_TRUE(big.Admitted());
  EXPECT_TRUE(small.Admitted());
  EXPECT_EQ(budget.Held(), 60u);
  EXPECT_LE(budget.Peak(), budget.Total());
}

TEST(PixelBudgetTest, APictureLargerThanTheBudgetRunsAlone) {
  PixelBudget budget(100);
  PixelBudget::Lease small = budget.Acquire(10, nullptr);
  Waiter huge(budget, 1000);
  std::this_thread::sleep_for(150ms);
  EXPECT_FALSE(huge.Done());
  small = PixelBudget::Lease();
  ASSERT_TRUE(WaitFor([&] { return huge.Done(); }));
  EXPECT_TRUE(huge.Admitted());
  EXPECT_EQ(budget.Held(), budget.Total());
  Waiter after(budget, 1);
  std::this_thread::sleep_for(150ms);
  EXPECT_FALSE(after.Done());
  huge.Release();
  EXPECT_TRUE(WaitFor([&] { return after.Done(); }));
}

TEST(PixelBudgetTest, AStopWhileWaitingLeavesTheQueueMoving) {
  PixelBudget budget(100);
  PixelBudget::Lease held = budget.Acquire(100, nullptr);
  std::atomic<bool> stop{false};
  Waiter stopped(budget, 50, &stop);
  std::this_thread::sleep_for(50ms);
  Waiter next(budget, 50);
  stop = true;
  ASSERT_TRUE(WaitFor([&] { return stopped.Done(); }));
  EXPECT_FALSE(stopped.Admitted());
  held = PixelBudget::Lease();
  ASSERT_TRUE(WaitFor([&] { return next.Done(); }));
  EXPECT_TRUE(next.Admitted());
  EXPECT_EQ(budget.Held(), 50u);
}

// Eight 48-megapixel photos and one of 108 megapixels, all at once: each
// fits the program's limits, so each compresses, and the shared budget is
// never overdrawn (only the 108-megapixel one, alone, holds all of it).
TEST(BigPhotosTest, AllCompressSideBySide) {
  twtest::TempFolder dir;
  twtest::WriteBigJpeg(dir / "p48.jpg", 8000, 6000);
  twtest::WriteBigJpeg(dir / "p108.jpg", 12000, 9000);
  std::vector<fs::path> sources{dir / "p108.jpg"};
  for (int i = 0; i < 8; ++i) {
    sources.push_back(dir / ("p48-" + std::to_string(i) + ".jpg"));
    fs::copy_file(dir / "p48.jpg", sources.back());
  }
  std::vector<std::string> errors(sources.size(), "not run");
  std::vector<std::thread> workers;
  std::atomic<std::size_t> next{0};
  // As many workers as the image page runs at most.
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back([&] {
      for (std::size_t i = next++; i < sources.size(); i = next++) {
        ImgZipParam param;
        param.Reset();
        std::strcpy(param.formatName, "JPEG");
        param.quality = 35;
        std::shared_ptr<IImgZip> zip(CreateImgZip(kImgZipJpegBmp));
        zip->SetParam(param);
        const fs::path out = sources[i].string() + ".out.jpg";
        errors[i] = zip->Compress(sources[i].c_str(), out.c_str()) == 0 ? "" : zip->GetErrorText();
      }
    });
  }
  for (auto& w : workers) w.join();
  for (std::size_t i = 0; i < sources.size(); ++i) {
    EXPECT_EQ(errors[i], "") << sources[i].filename();
    const std::string bytes = twtest::ReadBytes(sources[i].string() + ".out.jpg");
    Magick::Image out;
    out.ping(Magick::Blob(bytes.data(), bytes.size()));
    EXPECT_EQ(out.columns() * out.rows(), i == 0 ? 108000000u : 48000000u) << sources[i].filename();
  }
  EXPECT_LE(PixelBudget::Shared().Peak(), CMagickRuntime::kMemoryBudget);
  EXPECT_EQ(PixelBudget::Shared().Held(), 0u);
}
