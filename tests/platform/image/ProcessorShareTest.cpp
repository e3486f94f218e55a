// How compressions running at once share the processor's threads, and that
// a compression is counted while it runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/image/ImageLibrary.h"
#include "platform/image/ProcessorShare.h"
#include "tests/platform/image/ImageFixtures.h"
#include "tests/platform/image/ImageTestEnv.h"

using namespace tw::image;

namespace {

int Cores() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

// Records the share a compression would take at each step it reports.
class ShareAtEachStep : public IMonitorProgress {
 public:
  bool OnProgress(void*, int, int) override {
    std::lock_guard lock(mutex_);
    seen.push_back(ProcessorShare::Threads());
    return true;
  }
  std::mutex mutex_;
  std::vector<int> seen;
};

}  // namespace

TEST(ProcessorShareTest, RunningCompressionsSplitTheThreads) {
  const int cores = Cores();
  EXPECT_EQ(ProcessorShare::Threads(), cores);
  {
    const ProcessorShare::Seat first;
    EXPECT_EQ(ProcessorShare::Threads(), cores);
    const ProcessorShare::Seat second;
    EXPECT_EQ(ProcessorShare::Threads(), std::max(1, cores / 2));
    std::vector<std::unique_ptr<ProcessorShare::Seat>> more;
    for (int i = 0; i < 2 * cores; ++i) more.push_back(std::make_unique<ProcessorShare::Seat>());
    EXPECT_EQ(ProcessorShare::Threads(), 1);
  }
  EXPECT_EQ(ProcessorShare::Threads(), cores);
}

TEST(ProcessorShareTest, ACompressionIsCountedWhileItRuns) {
  if (Cores() < 2) GTEST_SKIP() << "one thread: every share is the same";
  const twtest::TempFolder dir;
  twtest::WriteFixture(twtest::Fixture::kScreenshotPng, dir / "in.png", 320, 240);
  ShareAtEachStep progress;
  ImgZipParam param;
  param.Reset();
  param.quality = 35;  // a palette: the step that takes the share
  param.progress = &progress;
  {
    // Another compression runs beside this one.
    const ProcessorShare::Seat other;
    std::unique_ptr<IImgZip> zip(CreateImgZip(kImgZipPng));
    zip->SetParam(param);
    ASSERT_EQ(zip->Compress((dir / "in.png").c_str(), (dir / "out.png").c_str()), 0) << zip->GetErrorText();
  }
  ASSERT_FALSE(progress.seen.empty());
  for (const int threads : progress.seen) EXPECT_EQ(threads, Cores() / 2);
  EXPECT_EQ(ProcessorShare::Threads(), Cores());
}
