// A job's worker and the UI thread meet in the progress window: the window
// polls what the worker writes while it writes it.
#include "app/archive/progress/ProgressJobUi.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/archive/jobs/FileUnCompressAction.h"
#include "platform/base/TextCodec.h"
#include "tests/app/archive/ArchiveTestEnvironment.h"
#include "tests/platform/ui/UiTestApp.h"
#include "tests/support/PumpUntil.h"

using namespace tw::archive;

// Text measuring runs in fontconfig, whose own threads are not instrumented.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_options() {
  return "ignore_noninstrumented_modules=1";
}

namespace {

namespace fs = std::filesystem;

class ProgressJobUiThreads : public ::testing::Test {
 protected:
  void SetUp() override { fs::copy_file(tw::testing::Fixture("x.7z"), work / "x.7z"); }
  std::unique_ptr<FileUnCompressAction> Start(const std::shared_ptr<ProgressJobUi>& ui) {
    auto job = std::make_unique<FileUnCompressAction>(ui);
    FileUnCompressParam record;
    record.mode = 4;
    job->Start({tw::Utf8ToWideLossy(work / "x.7z")}, record);
    return job;
  }

  tw::testing::UserFolders folders;
  std::unique_ptr<tw::ui::UiApp> app = tw::ui::test::MakeApp();
  tw::testing::TempFolder work;
};

TEST_F(ProgressJobUiThreads, TheWindowFollowsTheWorkerToItsEnd) {
  auto ui = std::make_shared<ProgressJobUi>(nullptr);
  auto job = Start(ui);
  ASSERT_NE(ui->Window(), nullptr);
  // The window's own timer reads the progress while the worker writes it.
  twtest::PumpUntil([&] { return ui->Window()->IsFinished(); }, 60000);
  EXPECT_TRUE(ui->Window()->IsFinished());
  job->Wait();
  EXPECT_TRUE(job->Progress().Errors().empty());
  EXPECT_TRUE(fs::exists(work / "x/src/sub/deeper/c.txt"));
  job.reset();
  EXPECT_EQ(ui->Window(), nullptr) << "the window goes with the job";
}

}  // namespace
