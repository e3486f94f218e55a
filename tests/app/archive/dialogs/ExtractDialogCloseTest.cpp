// Closing the preview while a large archive is listed: the listing is
// cancelled, the window is released at once, and deleting the dialog joins
// the worker without waiting for a listing to finish. Where the worker and
// the UI thread meet; built with ThreadSanitizer too.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/app/archive/dialogs/ExtractDialogFixture.h"
#include "tests/fixtures/archive/ArchiveFixtures.h"

using namespace tw::archive;

namespace {

class ExtractDialogClose : public ExtractDialogFixture {};

TEST_F(ExtractDialogClose, ClosingWhileListingCancelsAndPostsNothingMore) {
  const std::wstring archive = tw::testing::FixtureW("many.zip");
  // At once, and after the worker had some time to open and build.
  for (int delayMs : {0, 5, 30, 120}) {
    SCOPED_TRACE(delayMs);
    releases_ = 0;
    Open({archive}, SDlgFileDeCompress::kModePreview);
    ASSERT_TRUE(dialog_->IsListing());
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
    twtest::PumpUntil([&] { return std::chrono::steady_clock::now() >= until; });
    Command(L"btn_close");
    EXPECT_TRUE(dialog_->IsClosing());
    EXPECT_TRUE(twtest::PumpUntil([&] { return releases_ == 1; }));
    EXPECT_EQ(releaseFlag_, 1);
    const tw::HWND window = dialog_->GetHwnd();
    dialog_->Close();
    dialog_.reset();
    EXPECT_FALSE(tw::IsWindow(window));
    // A report the worker posted before it saw the cancel finds no window.
    tw::PumpPendingMessages();
    EXPECT_EQ(record_, nullptr);
  }
}

}  // namespace
