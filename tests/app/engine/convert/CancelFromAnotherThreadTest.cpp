// The owner cancels from its own thread while the conversion runs on a
// worker: the run flag is the only word they share.
#include "app/engine/convert/MCConvertTask.h"

#include "tests/app/engine/MediaFixtures.h"
#include "tests/app/engine/convert/OutputProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tw::engine;

namespace {

class FirstReport : public IProgressHandler {
public:
  bool OnReadProgress(const std::wstring&, int64_t, int64_t) override {
    started = true;
    return true;
  }
  bool OnProgress(const std::wstring&, int64_t, int64_t) override { return true; }
  void OnMergeStep(int, int) override {}
  std::atomic<bool> started{false};
};

TEST(MCConvertTask, CancelFromTheOwnersThreadStopsTheWorker) {
  const std::string in = fixtures::Path("clip.mp4");
  ASSERT_FALSE(in.empty());
  const std::string out = fixtures::NewFolder() + "/out.mp4";
  MCConvertParam param;
  param.allowStreamCopy = false;
  param.useHardware = false;
  param.videoOptions["preset"] = "ultrafast";
  MCConvertTask task;
  FirstReport receiver;
  task.progress = &receiver;
  std::thread worker([&] { task.Convert(in, out, param); });
  while (!receiver.started.load()) std::this_thread::yield();
  task.run = 0;
  worker.join();
  EXPECT_FALSE(probe::Exists(out));
}

}  // namespace
