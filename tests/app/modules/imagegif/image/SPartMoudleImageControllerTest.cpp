// The image page in an offscreen host: its faces in both languages at two
// scales, a run from the start button, the settings panel's number edits and
// step buttons, the row timer across leaving and showing, and a large load
// on the loading thread while the UI thread keeps working.
#include "app/modules/imagegif/image/SPartMoudleImageController.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/core/settings/GlobalSetting.h"
#include "app/modules/imagegif/image/CiBllMain.h"
#include "app/modules/imagegif/image/ImageTasks.h"
#include "app/ui/controls/combo/SComboBoxEx.h"
#include "app/ui/parts/SCtrlPart.h"
#include "app/ui/windows/SDlgBaseWnd.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/controls/SHeaderCtrl.h"
#include "platform/win/Messages.h"
#include "tests/app/modules/imagegif/image/ImageRunKit.h"
#include "tests/app/ui/ProgramTestApp.h"
#include "tests/app/ui/ShellTestUtil.h"
#include "tests/platform/image/ImageFixtures.h"
#include "tests/platform/ui/UiTestApp.h"

using namespace tw::core;
using namespace tw::modules::imagegif;
using namespace tw::ui;

namespace {

namespace fs = std::filesystem;

using tw::ui::Rect;
using tw::ui::SWindow;
using twtest::Fixture;

// The page as the main window holds it; the loader's end message is taken
// here, since the test host has no loading dialog to free its list.
class TestPage : public SPartMoudleImageController {
 public:
  using SPartMoudleImageController::SPartMoudleImageController;
  // UM_FILES_LOADED carries a heap vector in w, which this override deletes, and the target module
  // in l, which it records. UM_PAGE_REFRESH is counted after the page refreshes. Any other message
  // goes to the page.
  tw::LRESULT OnUserMessage(tw::UINT msg, tw::WPARAM w, tw::LPARAM l) override {
    if (msg == UM_FILES_LOADED) {
      delete reinterpret_cast<std::vector<std::wstring>*>(w);
      loadedTarget = static_cast<int>(l);
      return 0;
    }
    if (msg == UM_PAGE_REFRESH) {
      Refresh();
      ++refreshes;
      return 0;
    }
    return SPartMoudleImageController::OnUserMessage(msg, w, l);
  }
  // Stays 0 until the load's end message arrives, so tests wait for a nonzero value.
  int loadedTarget = 0;
  int refreshes = 0;
};

class ImagePage : public ImageModuleTestHome {
 protected:
  // GlobalSetting is a process-wide singleton, so doneCreatDir is reset on each open. The
  // translator and prompt are installed before the page exists, so its first texts are already
  // translated.
  void Open(bool english = false, int scale = 100) {
    GlobalSetting::Instance().doneCreatDir = false;
    app = shelltest::MakeProgramApp(english, scale);
    app->Resources().AddMemory(L"LAYOUT", L"image_host",
                               "<SOUI size=\"1100,640\"><root><part name=\"part_image\" pos=\"0,0,-0,-0\"/></root></SOUI>");
    SetTextTranslator([a = app.get()](const std::wstring& text) { return a->Tr(text); });
    prompt = std::make_shared<imagetest::Prompt>();
    SetUserPrompt(prompt);
    bll = std::make_unique<CiBllMain>(W(root / "config_img.ini"));
    host = std::make_unique<SDlgBaseWnd>(L"image_host");
    ASSERT_NE(host->Create(nullptr, scale), nullptr);
    auto* part = host->FindChildByName2<SCtrlPart>(L"part_image");
    ASSERT_NE(part, nullptr);
    // The page gets the host, the part and the bll, so those must outlive it. TearDown frees the
    // page first for that reason.
    page = std::make_unique<TestPage>(*host, part, bll.get());
    page->hostWnd = host.get();
    page->partWnd = part;
    AttachPart(*host, part, page.get());
    // Shown as the image module with 0, the way the main window switches to the page.
    page->OnShow(kImageModule, 0);
    // Creating, attaching and showing the page must log no errors with the app.
    EXPECT_TRUE(app->Errors().empty());
  }
  void TearDown() override {
    // The page is freed before the bll, host and app it was built on. The global translator and
    // prompt are cleared last.
    page.reset();
    bll.reset();
    host.reset();
    app.reset();
    SetUserPrompt(nullptr);
    SetTextTranslator(nullptr);
    ImageModuleTestHome::TearDown();
  }
  SWindow* Find(const wchar_t* name) { return host->FindChildByName(name); }
  void Click(const wchar_t* name) {
    SWindow* w = Find(name);
    ASSERT_NE(w, nullptr);
    // A command event is fired straight at the control, as if it had been clicked, with no mouse
    // input.
    tw::ui::EventArgs e(tw::ui::kEvtCmd, L"cmd");
    e.sender = w;
    e.senderName = name;
    w->FireEvent(e);
  }
  std::wstring Picture(const std::string& name, Fixture kind, int w, int h) {
    twtest::WriteFixture(kind, work / name, w, h);
    return W(work / name);
  }
  // The information is read once no info task is queued and the center is idle.
  bool InfoRead() { return !HasImageTaskOfKind(bll->Center(), kInfoTask) && !bll->Center().IsBusy(); }
  bool RunEnded() { return !bll->Converting() && !bll->Center().IsBusy(); }

  std::unique_ptr<tw::ui::UiApp> app;
  std::shared_ptr<imagetest::Prompt> prompt;
  twtest::ResultDialogs results;
  std::unique_ptr<CiBllMain> bll;
  std::unique_ptr<SDlgBaseWnd> host;
  std::unique_ptr<TestPage> page;
};

struct FaceCase {
  int scale;
  bool english;
};

class ImagePageFaces : public ImagePage, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(ImagePageFaces, ShowTheListAndTheSettingsInsideTheWindow) {
  const FaceCase c = GetParam();
  Open(c.english, c.scale);
  // For example, scale 150 in English gives the tag 150_en.png for both snapshot names.
  const std::string tag = std::to_string(c.scale) + (c.english ? "_en.png" : "_zh.png");
  EXPECT_TRUE(Find(L"btnDropfile")->IsVisible());
  EXPECT_TRUE(Find(L"winImageRight")->IsDisabled());
  auto* header = host->FindChildByName2<tw::ui::SHeaderCtrl>(L"lv_header");
  EXPECT_EQ(header->GetItem(0).text, c.english ? L"   Name" : L"   文件名称");
  const auto* empty = twtest::Snapshot(*host, "image_page_empty_" + tag);
  ASSERT_NE(empty, nullptr);
  // More than 100 non-white pixels inside the drop button mean that something was drawn there.
  EXPECT_GT(twtest::CountInk(*empty, Find(L"btnDropfile")->GetWindowRect(), tw::ui::test::kWhite), 100);

  // AddFiles returns the number of rows in the list afterwards; from an empty list that is the 2
  // just added.
  EXPECT_EQ(page->AddFiles({Picture("a.jpg", Fixture::kPhotoJpeg, 64, 48), Picture("b.png", Fixture::kAlphaPng, 32, 32)}), 2);
  ASSERT_TRUE(twtest::PumpUntil([&] { return InfoRead(); }));
  // Layout is updated before visibility is read, since showing rows hides the drop button.
  host->UpdateLayout();
  EXPECT_FALSE(Find(L"btnDropfile")->IsVisible());
  EXPECT_FALSE(Find(L"winImageRight")->IsDisabled());
  EXPECT_NE(header->GetItem(0).text.find(L"2"), std::wstring::npos);
  EXPECT_EQ(Find(L"btn_img_convert")->GetWindowText(), c.english ? L"Compress now" : L"立即压缩");
  EXPECT_TRUE(Find(L"wnd_cmpsFast")->IsVisible());
  EXPECT_FALSE(Find(L"wnd_cmpsRatio")->IsVisible());
  // Every mode's window shows inside the panel.
  for (const wchar_t* radio : {L"radio_cmpsRatio", L"radio_cmpsPixel", L"radio_cmpsSize", L"radio_cmpsValFast"}) {
    Click(radio);
    host->UpdateLayout();
    const auto* shot = twtest::Snapshot(*host);
    ASSERT_NE(shot, nullptr);
    const Rect panel = Find(L"winImageRight")->GetWindowRect();
    for (const wchar_t* name : {L"edit_cmpsValRatio", L"edit_cmpsPixelHeight", L"cbbx_size_unit", L"cbx_cmpsValFast"}) {
      SWindow* w = Find(name);
      // Only the controls the current mode shows are checked against the panel's right and bottom
      // edges.
      if (!w->IsVisible(true)) continue;
      SCOPED_TRACE(tw::WideToUtf8Lossy(name));
      EXPECT_LE(w->GetWindowRect().right, panel.right);
      EXPECT_LE(w->GetWindowRect().bottom, panel.bottom);
    }
  }
  // The loop ends on the fast radio, and the working mode is 0 again, so fast is mode 0.
  EXPECT_EQ(bll->WorkingSettings().mode, 0);
  const auto* full = twtest::Snapshot(*host, "image_page_list_" + tag);
  ASSERT_NE(full, nullptr);
  const Rect client = host->GetRoot()->GetWindowRect();
  for (const wchar_t* name : {L"btn_img_addfile", L"btn_img_addfolder", L"btn_img_delete", L"lv_image", L"btn_img_convert",
                              L"radio_cmpsSize", L"radio_path_custom", L"edit_img_dir", L"btn_img_open"}) {
    SCOPED_TRACE(tw::WideToUtf8Lossy(name));
    const Rect r = Find(name)->GetWindowRect();
    EXPECT_GT(r.Width(), 0);
    EXPECT_LE(r.right, client.right);
    EXPECT_LE(r.bottom, client.bottom);
  }
  // More than 200 non-white pixels in the list show that the rows were drawn.
  EXPECT_GT(twtest::CountInk(*full, Find(L"lv_image")->GetWindowRect(), tw::ui::test::kWhite), 200);
  EXPECT_TRUE(app->Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(All, ImagePageFaces,
                         ::testing::Values(FaceCase{100, true}, FaceCase{100, false}, FaceCase{150, true},
                                           FaceCase{150, false}),
                         [](const ::testing::TestParamInfo<FaceCase>& info) {
                           // Gives test names such as 100_en and 150_zh.
                           return std::to_string(info.param.scale) + (info.param.english ? "_en" : "_zh");
                         });

TEST_F(ImagePage, StartRunsEveryRowAndShowsTheSummary) {
  Open();
  page->AddFiles({Picture("a.jpg", Fixture::kRotatedJpeg, 120, 80), Picture("b.bmp", Fixture::kBmp, 40, 30)});
  ASSERT_TRUE(twtest::PumpUntil([&] { return InfoRead(); }));
  Click(L"btn_img_convert");
  // The button changes to its stop text as soon as it is clicked, before any task has finished.
  EXPECT_EQ(Find(L"btn_img_convert")->GetWindowText(), L"停止压缩");
  ASSERT_TRUE(twtest::PumpUntil([&] { return RunEnded(); }, 60000));
  ASSERT_EQ(results.shown.size(), 1u);
  EXPECT_EQ(results.shown.back().type, Success);
  EXPECT_EQ(Find(L"btn_img_convert")->GetWindowText(), L"立即压缩");
  // Outputs sit next to their sources, with _1 added to the stem.
  EXPECT_TRUE(fs::exists(work / "a_1.jpg"));
  EXPECT_TRUE(fs::exists(work / "b_1.bmp"));
}

// Pictures handed over during a run join it: none is left waiting after the
// summary, and a row the user stopped is not started again.
TEST_F(ImagePage, PicturesListedDuringARunAreRunInIt) {
  Open();
  page->AddFiles({Picture("big.jpg", Fixture::kPhotoJpeg, 1600, 1200)});
  ASSERT_TRUE(twtest::PumpUntil([&] { return InfoRead(); }));
  Click(L"btn_img_convert");
  // The run ends only on the drained report, which this thread has not taken yet.
  ASSERT_TRUE(bll->Converting());
  // Three rows: one already listed plus the two added. The return value is the list's count, not
  // the number added.
  EXPECT_EQ(page->AddFiles({Picture("late.png", Fixture::kAlphaPng, 40, 30), Picture("later.bmp", Fixture::kBmp, 40, 30)}),
            3);
  ASSERT_TRUE(twtest::PumpUntil([&] { return RunEnded() && !results.shown.empty(); }, 60000));
  ASSERT_EQ(results.shown.size(), 1u);
  EXPECT_EQ(results.shown.back().type, Success);
  for (int i = 0; i < bll->List().GetCount(); ++i)
    EXPECT_EQ(bll->List().GetAt(i).status, 1) << tw::WideToUtf8Lossy(bll->List().GetAt(i).path);
  EXPECT_TRUE(fs::exists(work / "late_1.png"));
  EXPECT_TRUE(fs::exists(work / "later_1.bmp"));

  // Stopped at once: the rows stay stopped, and one listed meanwhile waits too.
  Click(L"btn_img_convert");
  ASSERT_TRUE(bll->Converting());
  // A second click straight after the start stops the run before anything has been pumped.
  Click(L"btn_img_convert");
  page->AddFiles({Picture("after.bmp", Fixture::kBmp, 40, 30)});
  ASSERT_TRUE(twtest::PumpUntil([&] { return RunEnded() && InfoRead(); }, 60000));
  // A file listed while the run was stopping is not compressed.
  EXPECT_FALSE(fs::exists(work / "after_1.bmp"));
  EXPECT_FALSE(bll->Converting());
}

// The loading dialog is still reading a picture into the page when the
// run's last picture ends: the run waits for it, and runs it.
TEST_F(ImagePage, ARunEndingWhilePicturesAreBeingListedWaitsForThem) {
  Open();
  page->AddFiles({Picture("first.bmp", Fixture::kBmp, 40, 30)});
  ASSERT_TRUE(twtest::PumpUntil([&] { return InfoRead(); }));
  // Marks a load as underway, so the run cannot end while that load is open.
  page->LoadingStarted();
  Click(L"btn_img_convert");
  ASSERT_TRUE(twtest::PumpUntil([&] { return bll->List().GetAt(0).status == 1 && !bll->Center().IsBusy(); }, 60000));
  // The only row is finished and the center idle, yet for 500 ms no summary appears and the run is
  // still converting.
  EXPECT_FALSE(twtest::PumpUntil([&] { return !results.shown.empty(); }, 500));
  EXPECT_TRUE(bll->Converting());
  // As the loading thread lists a picture: the main window refreshes the page.
  page->LoadFiles({Picture("late.bmp", Fixture::kBmp, 40, 30)});
  page->Refresh();
  // Ending the load is what lets the run take the late row and then finish.
  page->LoadingEnded();
  ASSERT_TRUE(twtest::PumpUntil([&] { return RunEnded() && !results.shown.empty(); }, 60000));
  ASSERT_EQ(results.shown.size(), 1u);
  EXPECT_EQ(results.shown.back().type, Success);
  ASSERT_EQ(bll->List().GetCount(), 2);
  EXPECT_EQ(bll->List().GetAt(1).status, 1);
  EXPECT_TRUE(fs::exists(work / "late_1.bmp"));
}

struct StepCase {
  const char* edit;
  const char* down;
  const char* up;
  // A pointer to the CiCmpsParam field that the edit writes, read back through
  // bll->WorkingSettings().
  int CiCmpsParam::*field;
  int max;
};

TEST_F(ImagePage, NumberEditsAndStepButtonsNeverStoreZero) {
  Open();
  page->AddFiles({Picture("a.jpg", Fixture::kPhotoJpeg, 16, 16)});
  const StepCase cases[] = {
      {"edit_cmpsValRatio", "btn_ValRatio_down", "btn_ValRatio_up", &CiCmpsParam::ratio_quality, 100},
      {"edit_cmpsPixelWidth", "btn_PixelWidth_down", "btn_PixelWidth_up", &CiCmpsParam::pixel_width, 49999},
      {"edit_cmpsPixelHeight", "btn_PixelHeight_down", "btn_PixelHeight_up", &CiCmpsParam::pixel_height, 49999},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.edit);
    const std::wstring edit = tw::Utf8ToWideLossy(c.edit), down = tw::Utf8ToWideLossy(c.down),
                       up = tw::Utf8ToWideLossy(c.up);
    SWindow* e = Find(edit.c_str());
    e->SetWindowText(L"0");
    // Trace: typing 0 is raised to 1 and the down button disables. From 2, two down clicks reach 1
    // and stay there.
    EXPECT_EQ(e->GetWindowText(), L"1");
    EXPECT_TRUE(Find(down.c_str())->IsDisabled());
    e->SetWindowText(L"2");
    Click(down.c_str());
    Click(down.c_str());  // a step from 1 stays at 1
    EXPECT_EQ(e->GetWindowText(), L"1");
    EXPECT_EQ(bll->WorkingSettings().*c.field, 1);
    e->SetWindowText(std::to_wstring(c.max + 50));
    // For the ratio, typing 150 shows 100 and the up button disables; clicking up still leaves the
    // stored value at the maximum.
    EXPECT_EQ(e->GetWindowText(), std::to_wstring(c.max));
    EXPECT_TRUE(Find(up.c_str())->IsDisabled());
    Click(up.c_str());
    EXPECT_EQ(bll->WorkingSettings().*c.field, c.max);
  }
  SWindow* ratio = Find(L"edit_cmpsSizeRatio");
  ratio->SetWindowText(L"1");
  Click(L"btn_SizeRatio_down");
  EXPECT_EQ(ratio->GetWindowText(), L"1");
  // The edit holds a percentage and the setting holds a fraction: 1 is stored as 0.01.
  EXPECT_DOUBLE_EQ(bll->WorkingSettings().ratio_size, 0.01);
  // The target size in MB is capped at 4095 MB.
  Click(L"radio_cmpsSize");
  auto* unit = host->FindChildByName2<SComboBoxEx>(L"cbbx_size_unit");
  unit->SetCurSel(1);
  Find(L"edit_cmpsSize")->SetWindowText(L"5000");
  EXPECT_EQ(Find(L"edit_cmpsSize")->GetWindowText(), L"4095");
  // 4095 MB in bytes: 4095 * 1048576 = 4293918720.
  EXPECT_EQ(bll->WorkingSettings().filesize, 4293918720u);
}

TEST_F(ImagePage, TheRowTimerStopsOnLeavingAndRunsAgainWhenShown) {
  Open();
  const tw::HWND main = host->GetHwnd();
  // Leaving with 0 and no arguments is allowed. KillTimer then returning false shows that leaving
  // stopped the row timer.
  ASSERT_TRUE(page->CanLeave(0, {}));
  EXPECT_FALSE(tw::KillTimer(main, kImageRowTimer));
  page->OnShow(kImageModule, 0);
  // OnShow starts the timer again; this KillTimer both shows that and stops it.
  EXPECT_TRUE(tw::KillTimer(main, kImageRowTimer));
}

TEST_F(ImagePage, ALargeFolderLoadsOffTheUiThreadWhichKeepsWorking) {
  Open();
  twtest::WriteFixture(Fixture::kBmp, work / "seed.bmp", 8, 8);
  const std::string bytes = twtest::ReadBytes(work / "seed.bmp");
  fs::create_directories(work / "many");
  // 10000 copies of the 8x8 seed file, all with the same bytes.
  for (int i = 0; i < 10000; ++i) twtest::WriteBytes(work / "many" / ("p" + std::to_string(i) + ".bmp"), bytes);
  // The folder as a verb's list names it, and a file of no picture type.
  const std::vector<std::wstring> paths{W(work / "many"), W(work / "notes.txt")};
  std::atomic<bool> finished{false};
  std::thread loader([&] {
    page->LoadFiles(paths);
    finished = true;
  });
  // The UI thread handles the loader's refreshes while the load still runs.
  const bool refreshedMeanwhile = twtest::PumpUntil([&] { return page->refreshes >= 5 && !finished; }, 60000);
  loader.join();
  EXPECT_TRUE(refreshedMeanwhile);
  ASSERT_TRUE(twtest::PumpUntil([&] { return page->loadedTarget != 0; }, 60000));
  // The load's end message names the image module as its target.
  EXPECT_EQ(page->loadedTarget, kImageModule);
  EXPECT_EQ(bll->List().GetCount(), 10000);
  ASSERT_EQ(page->rejectedFiles.size(), 1u);
  // The refused file is named by its file name alone, with no cause, since its type is not a
  // picture type.
  EXPECT_EQ(page->rejectedFiles[0], L"notes.txt");
  // The last of the 10000 rows has already had its information read: 8*8.
  EXPECT_EQ(bll->List().GetAt(9999).dimensionText, L"8*8");
  EXPECT_EQ(bll->List().IndexOf(W(work / "many/p0.bmp")) >= 0, true);
}

// A picture that cannot be listed is skipped, and the skipped list names
// its cause with the text a row would say, also for words under a picture's
// extension; only a file of a type the page does not take goes without one,
// as the list's heading says it (GIFs too: they are the GIF page's).
TEST_F(ImagePage, SkippedPicturesAreListedWithTheirCause) {
  Open(true);
  // keep 0 cuts the file to half its size; otherwise only the first keep bytes remain.
  const auto cut = [&](const std::string& name, Fixture kind, std::size_t keep) {
    Picture(name, kind, 160, 120);
    const std::string whole = twtest::ReadBytes(work / name);
    twtest::WriteBytes(work / name, whole.substr(0, keep == 0 ? whole.size() / 2 : keep));
    return W(work / name);
  };
  Picture("header.jpg", Fixture::kPhotoJpeg, 160, 120);
  // header.jpg is cut to 20 bytes before the first occurrence of this two-byte sequence.
  const std::size_t scan = twtest::ReadBytes(work / "header.jpg").find("\xFF\xDA");
  ASSERT_NE(scan, std::string::npos);
  // A 20000 by 20000 PNG is refused with the too-large cause.
  twtest::WriteBytes(work / "huge.png", twtest::BlackPng(20000, 20000));
  twtest::WriteBytes(work / "notes.png", "just some words");
  twtest::WriteBytes(work / "notes.jpg", "just some words\n");
  page->LoadFiles({W(work / "huge.png"), cut("half.tif", Fixture::kTiff, 0), cut("half.webp", Fixture::kWebp, 0),
                   cut("half.bmp", Fixture::kBmp, 0), cut("header.jpg", Fixture::kPhotoJpeg, scan - 20),
                   Picture("whole.gif", Fixture::kGif, 40, 30), W(work / "notes.png"), W(work / "notes.jpg"),
                   Picture("fine.png", Fixture::kAlphaPng, 40, 30), W(work / "notes.txt")});
  ASSERT_TRUE(twtest::PumpUntil([&] { return page->loadedTarget != 0; }, 60000));
  // Of the ten files, only fine.png is listed.
  EXPECT_EQ(bll->List().GetCount(), 1);
  // Skipped files come in the order they were given. The GIF and the text file have no cause;
  // every picture-named file does.
  EXPECT_EQ(page->rejectedFiles,
            (std::vector<std::wstring>{L"huge.png (Too large)", L"half.tif (Damaged or incomplete)",
                                       L"half.webp (Damaged or incomplete)", L"half.bmp (Damaged or incomplete)",
                                       L"header.jpg (Damaged or incomplete)", L"whole.gif",
                                       L"notes.png (The file format is not recognised)",
                                       L"notes.jpg (The file format is not recognised)", L"notes.txt"}));
}

}  // namespace
