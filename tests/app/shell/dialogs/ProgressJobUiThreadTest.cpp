// A job's worker and the UI thread meet in the progress window's link: the
// window polls what the worker writes, a password request waits for the UI
// thread, and deleting the job while its worker waits for the UI thread must
// not wait forever.
#include "app/shell/dialogs/ProgressJobUi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/archive/jobs/FileUnCompressAction.h"
#include "app/core/GlobalSetting.h"
#include "platform/base/TextCodec.h"
#include "platform/win/Messages.h"
#include "tests/app/archive/ArchiveTestEnvironment.h"
#include "tests/platform/ui/UiTestApp.h"

// Text measuring runs in fontconfig, whose own threads are not instrumented.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_options() {
  return "ignore_noninstrumented_modules=1";
}

namespace {

namespace fs = std::filesystem;

// Tells the test when the worker has entered its request.
class WatchedUi : public ProgressJobUi {
 public:
  using ProgressJobUi::ProgressJobUi;
  std::wstring AskPassword(const ArchivePasswordRequest& request) override {
    ++asked;
    return ProgressJobUi::AskPassword(request);
  }
  std::atomic<int> asked{0};
};

class ProgressJobUiThreads : public ::testing::Test {
 protected:
  void SetUp() override { fs::copy_file(tw::testing::Fixture("enc.7z"), work / "enc.7z"); }
  void TearDown() override { ProgressJobUi::SetPasswordPrompt(nullptr); }
  std::unique_ptr<FileUnCompressAction> Start(const std::shared_ptr<ProgressJobUi>& ui) {
    auto job = std::make_unique<FileUnCompressAction>(ui);
    FileUnCompressParam record;
    record.mode = 4;
    job->Start({tw::Utf8ToWideLossy(work / "enc.7z")}, record);
    return job;
  }

  tw::testing::UserFolders folders;
  std::unique_ptr<tw::ui::UiApp> app = tw::ui::test::MakeApp();
  tw::testing::TempFolder work;
};

TEST_F(ProgressJobUiThreads, APasswordTypedOnTheUiThreadReachesTheWorker) {
  int prompts = 0;
  tw::HWND promptOwner = nullptr;
  ProgressJobUi::SetPasswordPrompt([&](const ArchivePasswordRequest& request, tw::HWND owner) {
    ++prompts;
    promptOwner = owner;
    EXPECT_EQ(request.archive, tw::Utf8ToWideLossy(work / "enc.7z"));
    GlobalSetting::Instance().archivePassword = L"Secret123";
  });
  auto ui = std::make_shared<ProgressJobUi>(nullptr);
  auto job = Start(ui);
  ASSERT_NE(ui->Window(), nullptr);
  // The window's own timer reads the progress while the worker writes it.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!ui->Window()->IsFinished() && std::chrono::steady_clock::now() < end) {
    tw::PumpPendingMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(ui->Window()->IsFinished());
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(promptOwner, ui->Window()->GetHwnd());
  job->Wait();
  EXPECT_TRUE(job->Progress().Errors().empty());
  EXPECT_TRUE(fs::exists(work / "enc/src/sub/deeper/c.txt"));
  job.reset();
  EXPECT_EQ(ui->Window(), nullptr) << "the window goes with the job";
}

TEST_F(ProgressJobUiThreads, DeletingTheJobWhileItsWorkerWaitsForTheUiThreadEndsTheWait) {
  int prompts = 0;
  ProgressJobUi::SetPasswordPrompt([&](const ArchivePasswordRequest&, tw::HWND) { ++prompts; });
  auto ui = std::make_shared<WatchedUi>(nullptr);
  auto job = Start(ui);
  // The UI thread handles nothing meanwhile: the request stays unserved.
  while (ui->asked == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  job.reset();  // cancels the request, then joins the worker
  tw::PumpPendingMessages();  // a request posted before the cancel finds nothing to serve
  EXPECT_EQ(prompts, 0);
  int files = 0;
  if (fs::exists(work / "enc")) {
    for (const auto& entry : fs::recursive_directory_iterator(work / "enc")) files += entry.is_regular_file();
  }
  EXPECT_EQ(files, 0) << "no file of the encrypted archive was written";
}

}  // namespace
