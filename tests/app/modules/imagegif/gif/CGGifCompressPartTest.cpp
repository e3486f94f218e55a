// The GIF page in an offscreen host: its faces in both languages and two
// scales, a run from the start button to the summary, refusals during a
// run, a failed analysis and closing during a run.
#include "app/modules/imagegif/gif/CGGifCompressPart.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/core/maker/CProductServiceLoader.h"
#include "app/core/settings/GlobalSetting.h"
#include "app/core/ui/UiBridge.h"
#include "app/ui/controls/combo/SComboBoxEx.h"
#include "app/ui/pages/PageKit.h"
#include "app/ui/parts/SCtrlPart.h"
#include "app/ui/windows/SDlgBaseWnd.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/controls/SHeaderCtrl.h"
#include "tests/app/core/net/LoopbackHttpServer.h"
#include "tests/app/modules/imagegif/gif/GifSamples.h"
#include "tests/app/ui/ProgramTestApp.h"
#include "tests/app/ui/mediapage/MediaPageHarness.h"
#include "tests/app/ui/ShellTestUtil.h"
#include "tests/platform/ui/UiTestApp.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

using namespace tw::core;
using namespace tw::modules::imagegif;
using namespace tw::ui;

namespace {

using tw::ui::Rect;
using tw::ui::SWindow;

// Drives the GIF page in an offscreen host through the shared media-page harness; Open loads the
// page's layout and its settings file in the chosen language and scale.
class GifPage : public twtest::MediaPageHarness<CGGifCompressPart> {
 protected:
  void Open(bool english = false, int scale = 100) { OpenPage("part_gif", "gif.ini", kGifModule, english, scale); }

  // Writes a generated sample into the work folder and returns its wide path for AddFiles.
  std::wstring Gif(const std::string& name, const twtest::GifSample& s) {
    twtest::WriteFile((work / name).string(), twtest::MakeGifSample(s));
    return W(work / name);
  }
};

struct FaceCase {
  int scale;
  bool english;
};

class GifPageFaces : public GifPage, public ::testing::WithParamInterface<FaceCase> {
 protected:
  void TestBody() override {}
};

TEST_P(GifPageFaces, ShowTheListAndTheSettingsInsideTheWindow) {
  const FaceCase c = GetParam();
  Open(c.english, c.scale);
  // The host's scale must equal the requested percentage.
  EXPECT_EQ(host->GetScale(), c.scale);
  // Empty: the drop hint is shown, the settings are off.
  EXPECT_TRUE(Find(L"btnDropfile")->IsVisible());
  // With no files, the drop hint shows and the settings panel is disabled.
  EXPECT_TRUE(Find(L"winGifRight")->IsDisabled());
  const auto* empty = twtest::Snapshot(*host, "gif_page_empty_" + std::to_string(c.scale) + (c.english ? "_en.png" : "_zh.png"));
  ASSERT_NE(empty, nullptr);
  // More than 100 non-white pixels inside the drop button show that it was drawn, not just laid
  // out.
  EXPECT_GT(twtest::CountInk(*empty, Find(L"btnDropfile")->GetWindowRect(), tw::ui::test::kWhite), 100);

  // AddFiles answers 2 for the two files; analysis runs on its own, so the test pumps messages
  // until it ends.
  EXPECT_EQ(page->AddFiles({Gif("a.gif", {64, 48, 7, 3, false}), Gif("b.gif", {32, 32, 5, 1, true})}), 2);
  ASSERT_TRUE(twtest::PumpUntil([&] { return Analysed(); }));
  host->UpdateLayout();
  EXPECT_FALSE(Find(L"btnDropfile")->IsVisible());
  EXPECT_FALSE(Find(L"winGifRight")->IsDisabled());
  auto* header = host->FindChildByName2<tw::ui::SHeaderCtrl>(L"lv_gif_header");
  // The header's first column shows the adapter's header text, which includes the item count 2.
  EXPECT_EQ(header->GetItem(0).text, page->Adapter().HeaderText());
  EXPECT_NE(header->GetItem(0).text.find(L"2"), std::wstring::npos);
  EXPECT_EQ(Find(L"btn_convert")->GetWindowText(), c.english ? L"Compress now" : L"立即压缩");
  auto* combo = host->FindChildByName2<SComboBoxEx>(L"cbx_compresslevel");
  ASSERT_EQ(combo->GetCount(), 4);
  EXPECT_EQ(combo->GetLBText(3), c.english ? L"Keep colours" : L"保持原色");
  // The level combo offers four entries and starts on the second; the ratio edit starts at 50.
  EXPECT_EQ(combo->GetCurSel(), 1);
  EXPECT_EQ(Find(L"edit_wantpixel")->GetWindowText(), L"50");

  const auto* full = twtest::Snapshot(*host, "gif_page_list_" + std::to_string(c.scale) + (c.english ? "_en.png" : "_zh.png"));
  ASSERT_NE(full, nullptr);
  // Every listed control must have width and end inside the root window, at both scales and in
  // both languages.
  const Rect client = host->GetRoot()->GetWindowRect();
  for (const wchar_t* name : {L"btn_add", L"btn_addFolder", L"btn_empty", L"lv_gif", L"btn_convert", L"cbx_compresslevel",
                              L"edit_wantpixel", L"rdoGIFPathSource", L"rdoGIFPathCustom", L"editOutdir", L"btn_opendir"}) {
    SCOPED_TRACE(tw::WideToUtf8Lossy(name));
    const Rect r = Find(name)->GetWindowRect();
    EXPECT_GT(r.Width(), 0);
    EXPECT_LE(r.right, client.right);
    EXPECT_LE(r.bottom, client.bottom);
  }
  EXPECT_GT(twtest::CountInk(*full, Find(L"btn_convert")->GetWindowRect(), tw::ui::test::kWhite), 100);
  EXPECT_GT(twtest::CountInk(*full, Find(L"lv_gif")->GetWindowRect(), tw::ui::test::kWhite), 200);
}

// Four instances, scales 100 and 150 each in English and Chinese, named like 150_en.
INSTANTIATE_TEST_SUITE_P(All, GifPageFaces,
                         ::testing::Values(FaceCase{100, true}, FaceCase{100, false}, FaceCase{150, true},
                                           FaceCase{150, false}),
                         [](const ::testing::TestParamInfo<FaceCase>& info) {
                           return std::to_string(info.param.scale) + (info.param.english ? "_en" : "_zh");
                         });

TEST_F(GifPage, StartRunsEveryItemAndShowsTheSummary) {
  Open();
  page->AddFiles({Gif("a.gif", {64, 48, 7, 3, false}), Gif("b.gif", {40, 30, 7, 2, true})});
  ASSERT_TRUE(twtest::PumpUntil([&] { return Analysed(); }));
  Click(L"btn_convert");
  // Clicking start makes the page run and turns the button into its stop label.
  EXPECT_TRUE(page->IsRunning());
  EXPECT_EQ(Find(L"btn_convert")->GetWindowText(), L"停止压缩");
  // Compressing may take a while, so 60 seconds bound the wait.
  ASSERT_TRUE(twtest::PumpUntil([&] { return Finished(); }, 60000));
  ASSERT_EQ(results->shown.size(), 1u);
  EXPECT_EQ(results->shown.back().type, Success);
  EXPECT_EQ(results->shown.back().line, L"成功2个文件");
  EXPECT_EQ(results->shown.back().button, L"前往导出文件夹");
  EXPECT_EQ(Find(L"btn_convert")->GetWindowText(), L"立即压缩");
  // Outputs go beside the sources with the _1 suffix; at the default ratio of 50, the 64-wide
  // a.gif becomes 32 wide, and b.gif keeps its two frames.
  EXPECT_EQ(twtest::ReadGifFacts((work / "a_1.gif").string()).width, 32);
  EXPECT_EQ(twtest::ReadGifFacts((work / "b_1.gif").string()).frames, 2);
}

// Beside the sources, the output box says so and cannot be browsed or
// opened; a custom folder shows as itself with both buttons.
TEST_F(GifPage, TheOutputBoxShowsWhereTheFilesGo) {
  Open(true);
  // The global subfolder flag is saved and restored because later tests share it.
  const bool saved = GlobalSetting::Instance().doneCreatDir;
  for (const bool subfolder : {true, false}) {
    // As the settings dialog does: the setting, then the notice.
    GlobalSetting::Instance().doneCreatDir = subfolder;
    // The notice follows the setting, so the page reads the new value when it redraws the box.
    page->OnOutputSubfolderChanged(subfolder);
    Click(L"rdoGIFPathSource");
    EXPECT_EQ(Find(L"editOutdir")->GetWindowText(),
              subfolder ? L"TollwickZip folder beside each source" : L"Beside each source file");
    // Beside the sources, the output controls are disabled; choosing a custom folder enables them.
    EXPECT_TRUE(Find(L"winOutput")->IsDisabled());
    Click(L"rdoGIFPathCustom");
    const std::wstring outdir = page->Controler().Settings().outdir;
    // With the subfolder flag, a custom folder is shown through OutputFolderText; without it, as
    // the bare path.
    EXPECT_EQ(Find(L"editOutdir")->GetWindowText(), subfolder ? OutputFolderText(outdir, true) : outdir);
    EXPECT_EQ(Find(L"editOutdir")->GetToolTipText(), Find(L"editOutdir")->GetWindowText());
    EXPECT_FALSE(Find(L"winOutput")->IsDisabled());
  }
  GlobalSetting::Instance().doneCreatDir = saved;
}

TEST_F(GifPage, ARunWhereEveryFileFailsEndsWithTheFailureTip) {
  Open();
  Touch(root / "not-a-folder");
  // The custom output folder lies under a plain file, so every mission fails.
  page->Controler().Settings().outputType = 1;
  page->Controler().Settings().outdir = W(root / "not-a-folder/out") + L"/";
  page->AddFiles({Gif("a.gif", {16, 16, 7, 1, false}), Gif("b.gif", {16, 16, 7, 1, false})});
  ASSERT_TRUE(twtest::PumpUntil([&] { return Analysed(); }));
  Click(L"btn_convert");
  ASSERT_TRUE(twtest::PumpUntil([&] { return Finished(); }, 60000));
  ASSERT_EQ(results->shown.size(), 1u);
  EXPECT_EQ(results->shown.back().type, Failure);
  // The failure summary counts all files and offers the contact button instead of the folder
  // button.
  EXPECT_EQ(results->shown.back().line, L"压缩失败: 共2个文件");
  EXPECT_EQ(results->shown.back().button, L"联系客服");
  for (const auto& item : page->Adapter().Items()) EXPECT_EQ(item->result.load(), 2);
}

// A row's own button is a run of its own: it ends in its summary, and the
// next run counts only its own missions.
TEST_F(GifPage, ARowRunEndsInItsSummaryAndThePageRunCountsItsOwn) {
  Open();
  page->AddFiles({Gif("a.gif", {32, 24, 7, 2, false}), Gif("b.gif", {32, 24, 7, 2, false})});
  ASSERT_TRUE(twtest::PumpUntil([&] { return Analysed(); }));
  // OnStartClicked on row 0 runs only that item, so its summary counts one.
  page->Adapter().OnStartClicked(0);
  ASSERT_TRUE(twtest::PumpUntil([&] { return !results->shown.empty(); }, 60000)) << "no summary after a row run";
  EXPECT_EQ(results->shown.back().type, Success);
  EXPECT_EQ(results->shown.back().line, L"成功1个文件");
  Click(L"btn_convert");
  // The page run's summary counts two, so nothing from the row run is carried into it.
  ASSERT_TRUE(twtest::PumpUntil([&] { return Finished() && results->shown.size() == 2; }, 60000));
  EXPECT_EQ(results->shown.back().line, L"成功2个文件");
}

TEST_F(GifPage, AddingClearingAndLeavingAreRefusedDuringARun) {
  Open();
  page->AddFiles({Gif("big.gif", {1000, 1000, 7, 30, false})});
  ASSERT_TRUE(twtest::PumpUntil([&] { return Analysed(); }));
  Click(L"btn_convert");
  ASSERT_TRUE(page->IsRunning());
  // Tips are counted from here, since earlier steps may have shown some.
  const size_t before = prompt->tips.size();
  EXPECT_FALSE(page->OnClearList());
  EXPECT_FALSE(page->CanLeave(0, {}));
  EXPECT_FALSE(page->OnPickFiles());
  page->OnDropFiles(nullptr);  // a drop without a file list still tells why
  std::vector<std::wstring> dropped{Gif("c.gif", {8, 8, 7, 1, false})};
  page->OnDropFiles(&dropped);
  // Five refusals each add a tip: clear, leave, pick, an empty drop and a real drop.
  ASSERT_EQ(prompt->tips.size(), before + 5);
  EXPECT_EQ(prompt->tips[before].lines.front(), L"正在执行转换操作中！");
  // The dropped file was refused, so the list still holds one item.
  EXPECT_EQ(page->Adapter().GetCount(), 1);
  // Stop: the run ends with cancellations only, so no summary, and no output.
  Click(L"btn_convert");
  ASSERT_TRUE(twtest::PumpUntil([&] { return Finished(); }, 60000));
  // Stopping adds no tip, and a run with only cancellations shows no summary.
  EXPECT_EQ(prompt->tips.size(), before + 5);
  EXPECT_TRUE(results->shown.empty());
  EXPECT_FALSE(std::filesystem::exists(work / "big_1.gif"));
}

// A file handed over after the stop, while the stopped mission still ends,
// stays pending: the stop ends the run for every file.
TEST_F(GifPage, AFileHandedOverAfterAStopWaits) {
  Open();
  page->AddFiles({Gif("big.gif", {1000, 1000, 7, 30, false})});
  ASSERT_TRUE(twtest::PumpUntil([&] { return Analysed(); }));
  Click(L"btn_convert");
  // Start, then stop at once: the page keeps running until the stopped mission ends.
  Click(L"btn_convert");
  ASSERT_TRUE(page->IsRunning());
  // AddFiles answers 2 here, with the list then holding both big.gif and late.gif.
  EXPECT_EQ(page->AddFiles({Gif("late.gif", {8, 8, 7, 1, false})}), 2);
  ASSERT_TRUE(twtest::PumpUntil([&] { return Finished() && Analysed(); }, 60000));
  // For 300 ms no mission starts, so the stop has ended the run for the late file too.
  EXPECT_FALSE(twtest::PumpUntil([&] { return page->RunningMissions() > 0; }, 300));
  EXPECT_EQ(page->Adapter().ItemAt(1)->runState.load(), 0);
  EXPECT_FALSE(std::filesystem::exists(work / "late_1.gif"));
  EXPECT_TRUE(results->shown.empty());
}

// Files that join a run were not clicked: the run sends the start button's
// usage event once, whatever reaches the page during it or after its stop.
class GifUsage : public GifPage {
 protected:
  void SetUp() override {
    GifPage::SetUp();
    // A product file that turns usage reports on and points them at the loopback server.
    std::ofstream(root / "product.json") << R"({"UsageReport": "1", "Config": {"UsageServerUrl": ")"
                                         << server.Url("/ev") << R"("}})";
    ASSERT_TRUE(LoadProductService(Bin(), (root / "product.json").string()));
  }
  void TearDown() override {
    GifPage::TearDown();
    // Reloads the product file from the binary folder so that later tests see the usual service.
    LoadProductService(Bin(), Bin() + "/product.json");
  }
  static std::string Bin() { return twtest::BinaryDir() + "/bin"; }
  LoopbackHttpServer server;
};

TEST_F(GifUsage, OnlyTheStartClickSendsOne) {
  Open();
  page->AddFiles({Gif("big.gif", {1000, 1000, 7, 30, false})});
  ASSERT_TRUE(twtest::PumpUntil([&] { return Analysed(); }));
  Click(L"btn_convert");
  page->AddFiles({Gif("joins.gif", {8, 8, 7, 1, false})});
  Click(L"btn_convert");
  page->AddFiles({Gif("late.gif", {8, 8, 7, 1, false})});
  ASSERT_TRUE(twtest::PumpUntil([&] { return Finished() && Analysed(); }, 60000));
  // One request must arrive, and no second one within a further second, even though files joined
  // the run and arrived after its stop.
  ASSERT_TRUE(server.WaitForRequests(1, std::chrono::seconds(10)));
  EXPECT_FALSE(server.WaitForRequests(2, std::chrono::seconds(1)));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // The single request's body names the start button event.
  EXPECT_NE(requests[0].body.find(tw::WideToUtf8Lossy(L"<开始转换>按钮")), std::string::npos) << requests[0].body;
}

TEST_F(GifPage, AFileThatCannotBeReadLeavesTheListWithATip) {
  Open();
  twtest::WriteFile((work / "bad.gif").string(), std::string(500, 'x'));
  page->AddFiles({W(work / "bad.gif"), Gif("good.gif", {16, 16, 7, 1, false})});
  // The unreadable file leaves the list, keeping one row, and a tip names its path.
  ASSERT_TRUE(twtest::PumpUntil([&] { return page->Adapter().GetCount() == 1 && Analysed(); }));
  ASSERT_EQ(prompt->tips.size(), 1u);
  EXPECT_EQ(prompt->tips[0].lines.front(), W(work / "bad.gif") + L",文件解析失败");
}

TEST_F(GifPage, ClosingDuringARunCancelsSavesAndClosesWhenCleared) {
  Open();
  page->Controler().Settings().pixratio = 77;
  page->AddFiles({Gif("big.gif", {1000, 1000, 7, 30, false})});
  ASSERT_TRUE(twtest::PumpUntil([&] { return Analysed(); }));
  Click(L"btn_convert");
  // PrepareClose refuses during a run and starts cancelling; the page becomes ready to close once
  // the run has cleared.
  EXPECT_FALSE(page->PrepareClose());
  ASSERT_TRUE(twtest::PumpUntil([&] { return page->IsCloseReady(); }, 60000));
  EXPECT_FALSE(std::filesystem::exists(work / "big_1.gif"));
  // The ratio set before closing is read back from the settings file, so closing saved it.
  EXPECT_EQ(CGGifOutParam(W(root / "gif.ini")).pixratio, 77);
  page.reset();
}

TEST_F(GifPage, TheRatioEditKeepsItsRange) {
  Open();
  page->AddFiles({Gif("a.gif", {16, 16, 7, 1, false})});
  SWindow* edit = Find(L"edit_wantpixel");
  // The ratio edit clamps to 1 to 100 and disables the arrow that would leave that range.
  edit->SetWindowText(L"150");
  EXPECT_EQ(edit->GetWindowText(), L"100");
  EXPECT_TRUE(Find(L"btn_wantpixel_up")->IsDisabled());
  edit->SetWindowText(L"0");
  EXPECT_EQ(edit->GetWindowText(), L"1");
  EXPECT_TRUE(Find(L"btn_wantpixel_down")->IsDisabled());
  // The down arrow at 1 does nothing; the up arrow adds one and updates the controller's ratio.
  Click(L"btn_wantpixel_down");
  EXPECT_EQ(edit->GetWindowText(), L"1");
  Click(L"btn_wantpixel_up");
  EXPECT_EQ(edit->GetWindowText(), L"2");
  EXPECT_EQ(page->Controler().Settings().pixratio, 2);
}

}  // namespace
