// A stop from the UI thread while the worker rewrites a PDF, with the UI
// thread drawing the row meanwhile: the thread checker sees every access.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/modules/documents/lists/DocRowStatus.h"
#include "app/modules/documents/pdf/CPDFCompressController.h"
#include "platform/ghostscript/GsHelperPath.h"
#include "tests/app/modules/documents/pdf/PdfSamples.h"
#include "tests/app/ui/missions/MissionMailbox.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestPaths.h"

using namespace tw::modules::documents;
using namespace tw::ui;

namespace {

// Passed to DocRowStatusOf as its text function; returning each string unchanged lets the test
// compare the row's texts exactly as the status code builds them.
std::wstring Same(const std::wstring& s) { return s; }

class PdfMissionThreads : public TempHome {};

TEST_F(PdfMissionThreads, AStopWhileTheRowIsDrawnLeavesTheItemIdle) {
  // The controller runs the helper from the build tree's bin folder; the path is cleared again at
  // the end so later tests do not inherit it.
  tw::SetGhostscriptHelperPath(twtest::BinaryDir() + "/bin/" + tw::kGsHelperName);
  const auto work = root / "work";
  std::filesystem::create_directories(work);
  // kHugePs gives eight pages with one huge picture each, slow enough to rewrite that the run is
  // still going when the stop is sent.
  ASSERT_TRUE(twtest::MakePdf(twtest::kHugePs, (work / "huge.pdf").string()));
  twtest::MissionMailbox mailbox;
  {
    // Every message the controller posts goes to the mailbox; the controller lives only in this
    // block, so the folder check below runs after it is gone.
    CPDFCompressController controller([&](tw::UINT m, tw::WPARAM w, tw::LPARAM l) { mailbox.Deliver(m, w, l); },
                                      W(root / "pdf.ini"));
    auto item = std::make_shared<CPOfficeItem>(W(work / "huge.pdf"), OfficeItemKind::Pdf);
    controller.ConvertOne(item, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // What the page's timer does while the run goes: draw the row.
    while (DocRowStatusOf(*item, &Same).progress == 0 && item->runState.load() == 1 &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The worker must already have reported progress, so the stop lands in the middle of the
    // rewrite rather than before it begins.
    ASSERT_GT(item->percent.load(), 0.0);
    // The same call, given the item's current run state, is the stop; the loop after it keeps
    // drawing the row until runState reaches 0 or the deadline passes.
    controller.ConvertOne(item, item->runState.load());
    while (item->runState.load() != 0 && std::chrono::steady_clock::now() < deadline) DocRowStatusOf(*item, &Same);
    mailbox.WaitAllDone();
    const DocRowStatus s = DocRowStatusOf(*item, &Same);
    // A stopped item reads as pending, with an empty tooltip and "--" for the result size.
    EXPECT_EQ(s.text, L"待处理");
    EXPECT_EQ(s.tooltip, L"");
    EXPECT_EQ(s.resultSizeText, L"--");
  }
  // Only the source is left in the folder: the stopped rewrite leaves no partial output behind.
  EXPECT_EQ(twtest::ListDir(work.string()), (std::vector<std::string>{"huge.pdf"}));
  tw::SetGhostscriptHelperPath("");
}

}  // namespace
