// The image business object with real pictures: runs in every mode checked
// by output size and dimensions, the run summary's counts, stopping, the
// refusals, and the start button's usage event.
#include <gtest/gtest.h>

#include <fstream>

#include "app/core/files/FileOps.h"
#include "app/core/maker/CProductServiceLoader.h"
#include "app/core/settings/GlobalSetting.h"
#include "app/core/text/TextUtil.h"
#include "app/modules/imagegif/image/ImageTasks.h"
#include "platform/image/ImageLibrary.h"
#include "tests/app/core/net/LoopbackHttpServer.h"
#include "tests/app/modules/imagegif/image/ImageRunKit.h"
#include "tests/platform/ui/UiTestApp.h"
#include "tests/platform/image/ImageFixtures.h"
#include "tests/support/TestPaths.h"

using namespace tw::core;
using namespace tw::modules::imagegif;
using namespace tw::ui;

namespace {

namespace fs = std::filesystem;

using twtest::Fixture;

// Width and height with defaulted equality so EXPECT_EQ can compare them; both stay 0 when the
// header can't be read.
struct Size2 {
  std::uint32_t width = 0, height = 0;
  bool operator==(const Size2&) const = default;
};

// Reads only the header information through an image converter, which is released whether or not
// the read succeeds.
Size2 SizeOf(const fs::path& path) {
  tw::image::IImgConvert* convert = tw::image::CrceateImgConvert();
  tw::image::ImgInfo info;
  Size2 s;
  if (convert->ReadInfo(&info, path.c_str(), 0, 0)) s = {info.width, info.height};
  tw::image::ReleaseImgConvert(convert);
  return s;
}

class ImageBll : public ImageModuleTestHome {
 protected:
  // Order matters: the prompt must be installed before the business object exists, and the fake
  // view binds itself to bll as its page, so bll must come first.
  void SetUp() override {
    ImageModuleTestHome::SetUp();
    app = tw::ui::test::MakeApp(false);  // the summary's dialog needs the program's layouts
    GlobalSetting::Instance().doneCreatDir = false;
    prompt = std::make_shared<imagetest::Prompt>();
    SetUserPrompt(prompt);
    bll = std::make_unique<CiBllMain>(W(root / "config_img.ini"));
    view = std::make_unique<imagetest::FakeView>(bll.get());
  }
  // The view goes first because its destructor calls bll's Shutdown and clears the page, which
  // needs bll still alive.
  void TearDown() override {
    view.reset();
    bll.reset();
    app.reset();
    SetUserPrompt(nullptr);
    ImageModuleTestHome::TearDown();
  }
  // Writes a fixture image, queues it for the information read, and returns its wide path for
  // looking up the row.
  std::wstring Add(const std::string& name, Fixture kind, int w, int h) {
    twtest::WriteFixture(kind, work / name, w, h);
    bll->Center().AddFile(W(work / name));
    return W(work / name);
  }
  // Both waits also need the task center idle, so a pending queue-drained message can't arrive
  // after the check.
  bool InfoRead() { return !HasImageTaskOfKind(bll->Center(), kInfoTask) && !bll->Center().IsBusy(); }
  bool RunEnded() { return !bll->Converting() && !bll->Center().IsBusy(); }
  // Each wait asserts, so a timeout stops the test; the start press happens only after every
  // information read has finished.
  void RunAll() {
    ASSERT_TRUE(twtest::PumpUntil([&] { return InfoRead(); }, 60000));
    ASSERT_TRUE(bll->OnStartButton());
    ASSERT_TRUE(twtest::PumpUntil([&] { return RunEnded(); }, 120000));
  }
  CiImgItem Row(const std::wstring& path) { return bll->List().Get(path); }

  std::unique_ptr<tw::ui::UiApp> app;
  std::shared_ptr<imagetest::Prompt> prompt;
  twtest::ResultDialogs results;
  std::unique_ptr<CiBllMain> bll;
  std::unique_ptr<imagetest::FakeView> view;
};

struct ModeCase {
  const char* name;
  int mode;
  // Expected output size for a source of the given size, zero: the source's.
  Size2 (*expected)(Size2 source);
};

class ImageBllModes : public ImageBll, public ::testing::WithParamInterface<ModeCase> {};

// Every mode's parameters are set so whichever mode runs has values; three good pictures and one
// broken file give a Partial summary of 3 successes and 1 failure.
TEST_P(ImageBllModes, EveryKindOfPictureComesOutSmallerAtTheRightSize) {
  const ModeCase c = GetParam();
  CiCmpsParam& s = bll->WorkingSettings();
  s.mode = c.mode;
  s.ratio_quality = 40;
  s.ratio_size = 0.5;
  s.pixel_width = 120;
  s.pixel_height = 90;
  s.filesize = 6000;
  // EXIF orientation 6: stored 300x200, shown 200x300.
  const std::wstring rotated = Add("rotated.jpg", Fixture::kRotatedJpeg, 300, 200);
  const std::wstring alpha = Add("alpha.png", Fixture::kAlphaPng, 240, 160);
  const std::wstring bmp = Add("plain.bmp", Fixture::kBmp, 200, 120);
  const std::wstring broken = W(work / "broken.jpg");
  twtest::WriteBytes(work / "broken.jpg", std::string(700, 'z'));
  // The broken file is listed unread, as a verb's list would bring it.
  CiImgItem item;
  item.SetPath(broken);
  bll->List().Set(item);
  RunAll();

  EXPECT_EQ(view->startText, L"立即压缩");
  ASSERT_FALSE(results.shown.empty());
  EXPECT_EQ(results.shown.back().type, Partial);
  EXPECT_EQ(results.shown.back().line, L"成功3个文件，失败1个文件");
  // Counters are read after the summary, which resets them.
  EXPECT_EQ(bll->Counters().started, 0);  // cleared by the summary
  const Size2 shown[] = {{200, 300}, {240, 160}, {200, 120}};
  const std::wstring paths[] = {rotated, alpha, bmp};
  for (int i = 0; i < 3; ++i) {
    const CiImgItem row = Row(paths[i]);
    SCOPED_TRACE(WideToUtf8(row.path));
    ASSERT_EQ(row.status, 1) << WideToUtf8(row.resultText);
    const fs::path out = WideToUtf8(row.outputPath);
    ASSERT_TRUE(fs::exists(out));
    EXPECT_EQ(out.parent_path(), work);
    EXPECT_EQ(row.outputSize, fs::file_size(out));
    // For Ratio, the rotated source 200x300 should come out 100x150.
    EXPECT_EQ(SizeOf(out), c.expected(shown[i]));
    if (c.mode != 2) {
      EXPECT_LE(fs::file_size(out), fs::file_size(WideToUtf8(row.path)));
    }
  }
  // PNG and BMP sources keep their own format in the output name.
  EXPECT_EQ(fs::path(WideToUtf8(Row(alpha).outputPath)).extension(), ".png");
  EXPECT_EQ(fs::path(WideToUtf8(Row(bmp).outputPath)).extension(), ".bmp");
  // The broken file either failed at its information read (and left the list) or failed as a row.
  const CiImgItem bad = Row(broken);
  // An empty path means the row was removed after its failed information read.
  if (!bad.path.empty()) {
    EXPECT_EQ(bad.status, 0);
  }
  EXPECT_FALSE(fs::exists(work / "broken_1.jpg"));
}

INSTANTIATE_TEST_SUITE_P(
    All, ImageBllModes,
    ::testing::Values(ModeCase{"Fast", 0, [](Size2 s) { return s; }},
                      ModeCase{"Ratio", 1, [](Size2 s) { return Size2{s.width / 2, s.height / 2}; }},
                      ModeCase{"Pixel", 2, [](Size2) { return Size2{120, 90}; }},
                      ModeCase{"Size", 3, [](Size2 s) { return s; }}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(ImageBll, AFolderOfFiveHundredPicturesRunsToOneSummary) {
  fs::create_directories(work / "many/deeper");
  // Odd indexes are JPEGs and even ones PNGs; every third file goes in the deeper folder, and
  // widths cycle from 48 to 54.
  for (int i = 0; i < 500; ++i)
    twtest::WriteFixture(i % 2 ? Fixture::kPhotoJpeg : Fixture::kScreenshotPng,
                         work / (i % 3 ? "many" : "many/deeper") / ("p" + std::to_string(i) + (i % 2 ? ".jpg" : ".png")),
                         48 + i % 7, 40);
  // The folder walked as a drop or the folder picker walks it.
  std::vector<std::wstring> files;
  // The recursive walk has to find all 500 files, including those in the subfolder.
  CollectFiles(W(work / "many").c_str(), files);
  ASSERT_EQ(files.size(), 500u);
  for (const auto& f : files) bll->Center().AddFile(f);
  RunAll();
  ASSERT_EQ(results.shown.size(), 1u);
  EXPECT_EQ(results.shown.back().type, Success);
  for (int i = 0; i < bll->List().GetCount(); ++i) {
    const CiImgItem row = bll->List().GetAt(i);
    EXPECT_EQ(row.status, 1);
    // Each output must match the dimensions its row recorded.
    EXPECT_EQ(SizeOf(WideToUtf8(row.outputPath)), (Size2{static_cast<std::uint32_t>(row.width),
                                                         static_cast<std::uint32_t>(row.height)}));
  }
}

// Stopping after at least two finished files: each row is either a success at full size or
// cancelled with status -2 and actionState 1, and work holds only sources and successful outputs,
// so no partial file is left behind.
TEST_F(ImageBll, StopMidRunLeavesOnlyCompleteOutputs) {
  std::set<std::string> sources;
  for (int i = 0; i < 60; ++i) {
    const std::string name = "s" + std::to_string(i) + ".jpg";
    sources.insert(name);
    Add(name, Fixture::kPhotoJpeg, 500, 400);
  }
  ASSERT_TRUE(twtest::PumpUntil([&] { return InfoRead(); }, 60000));
  ASSERT_TRUE(bll->OnStartButton());
  EXPECT_EQ(view->startText, L"停止压缩");
  ASSERT_TRUE(twtest::PumpUntil([&] { return view->received.done.size() >= 2; }, 60000));
  ASSERT_TRUE(bll->OnStartButton());  // stop
  ASSERT_TRUE(twtest::PumpUntil([&] { return RunEnded(); }, 60000));
  int succeeded = 0, cancelled = 0;
  for (int i = 0; i < bll->List().GetCount(); ++i) {
    const CiImgItem row = bll->List().GetAt(i);
    if (row.status == 1) {
      ++succeeded;
      // A successful output's name joins the allowed set for the folder check below.
      sources.insert(fs::path(WideToUtf8(row.outputPath)).filename().string());
      EXPECT_EQ(SizeOf(WideToUtf8(row.outputPath)), (Size2{500, 400}));
    } else {
      EXPECT_EQ(row.status, -2);
      EXPECT_EQ(row.actionState, 1);
      ++cancelled;
    }
  }
  EXPECT_GT(cancelled, 0);
  EXPECT_EQ(succeeded + cancelled, 60);
  for (const auto& e : fs::directory_iterator(work)) EXPECT_TRUE(sources.count(e.path().filename().string())) << e.path();
  // Cancellations without failures: all that ran is done.
  ASSERT_EQ(results.shown.size(), 1u);
  // A run with only cancellations and no failures still counts as Success.
  EXPECT_EQ(results.shown.back().type, Success);
  EXPECT_EQ(view->startText, L"立即压缩");
}

TEST_F(ImageBll, AStopBeforeAnyStartDoesNotLeakItsCountsIntoTheNextRun) {
  // A batch stopped before any file started: nothing to sum up.
  for (int i = 0; i < 3; ++i) Add("q" + std::to_string(i) + ".jpg", Fixture::kPhotoJpeg, 64, 64);
  ASSERT_TRUE(twtest::PumpUntil([&] { return InfoRead(); }, 60000));
  // Sets the states a running batch would have, without starting any tasks, and then feeds each
  // row a done notice.
  bll->AddState(kStateBatchRun | kStateConverting);  // a batch is on
  for (int i = 0; i < 3; ++i) {
    CiImgItem row = bll->List().GetAt(i);
    CiTaskNotify cancelled{row.path, {}, {}, 1, 0};
    bll->OnFileDone(&cancelled);
  }
  bll->OnAllDone();
  EXPECT_TRUE(results.shown.empty());
  // Then one row run on its own that fails (its source vanished): the failure must be told.
  const CiImgItem first = bll->List().GetAt(0);
  fs::remove(WideToUtf8(first.path));
  // The Failure line counts only this run's one file, and cancelled stays 0, which shows the
  // stopped batch's counts were cleared.
  EXPECT_EQ(bll->ConvertOne(0, first.path, 1), 0);
  ASSERT_TRUE(twtest::PumpUntil([&] { return RunEnded(); }, 60000));
  ASSERT_EQ(results.shown.size(), 1u);
  EXPECT_EQ(results.shown.back().type, Failure);
  EXPECT_EQ(results.shown.back().line, L"压缩失败: 共1个文件");
  EXPECT_EQ(bll->Counters().cancelled, 0);
}

TEST_F(ImageBll, RefusalsWhileConverting) {
  const std::wstring a = Add("a.jpg", Fixture::kPhotoJpeg, 1200, 900);
  ASSERT_TRUE(twtest::PumpUntil([&] { return InfoRead(); }, 60000));
  // While one row converts, clearing, leaving and adding are each refused with the same tip, and
  // the list keeps its row.
  EXPECT_EQ(bll->ConvertOne(0, a, 1), 0);
  EXPECT_FALSE(bll->ClearList());
  EXPECT_FALSE(bll->CanLeave());
  EXPECT_FALSE(bll->AddFiles());
  ASSERT_GE(prompt->tips.size(), 3u);
  for (const auto& line : prompt->FirstLines()) EXPECT_EQ(line, L"正在执行转换操作中！");
  EXPECT_EQ(bll->List().GetCount(), 1);
  // Waits for the run to end so teardown does not start during the conversion.
  ASSERT_TRUE(twtest::PumpUntil([&] { return RunEnded(); }, 60000));
}

// The question every page asks before its list is left, with its buttons.
TEST_F(ImageBll, LeavingAListAsksAndClearsItOnConfirm) {
  Add("a.jpg", Fixture::kPhotoJpeg, 64, 64);
  ASSERT_TRUE(twtest::PumpUntil([&] { return InfoRead(); }, 60000));
  // Answer 2 keeps the list, and answer 1 confirms and empties it.
  prompt->answer = 2;
  EXPECT_FALSE(bll->CanLeave());
  ASSERT_EQ(prompt->tips.size(), 1u);
  EXPECT_EQ(prompt->tips[0].lines.front(), L"返回首页将清除当前列表文件，请确认是否返回？");
  EXPECT_EQ(prompt->tips[0].okText, L"确认");
  EXPECT_EQ(prompt->tips[0].cancelText, L"取消");
  EXPECT_EQ(bll->List().GetCount(), 1);
  prompt->answer = 1;
  EXPECT_TRUE(bll->CanLeave());
  EXPECT_EQ(bll->List().GetCount(), 0);
}

TEST_F(ImageBll, AFixedSizeOfZeroIsRefusedBeforeAnythingStarts) {
  Add("a.jpg", Fixture::kPhotoJpeg, 64, 64);
  ASSERT_TRUE(twtest::PumpUntil([&] { return InfoRead(); }, 60000));
  bll->WorkingSettings().mode = 3;
  bll->WorkingSettings().filesize = 0;
  // The start press returns true, but the zero size is only met with a tip: nothing converts and
  // no compress task is queued.
  EXPECT_TRUE(bll->OnStartButton());
  ASSERT_EQ(prompt->tips.size(), 1u);
  EXPECT_EQ(prompt->tips[0].lines.front(), L"输出大小不能小于0，请重新输入");
  EXPECT_FALSE(bll->Converting());
  EXPECT_FALSE(HasImageTaskOfKind(bll->Center(), kCompressTask));
}

TEST_F(ImageBll, AnUnreadablePictureLeavesTheListWithATip) {
  twtest::WriteBytes(work / "bad.png", std::string(300, 'q'));
  bll->Center().AddFile(W(work / "bad.png"));
  // Waits for the one information record, after which the row is gone, the tip's first line is the
  // file's path, and the list state never shows rows.
  ASSERT_TRUE(twtest::PumpUntil([&] { return InfoRead() && view->received.info.size() == 1; }, 60000));
  EXPECT_EQ(bll->List().GetCount(), 0);
  ASSERT_EQ(prompt->tips.size(), 1u);
  EXPECT_EQ(prompt->tips[0].lines.front(), W(work / "bad.png"));
  EXPECT_FALSE(view->rowsShown);
}

struct SummaryCase {
  ImageRunCounters counters;
  SDlgTipHType type;
  const wchar_t* line;  // null: no dialog
  bool opensResultPage;
};

TEST_F(ImageBll, TheSummaryFollowsTheCountsAndAlwaysClearsThem) {
  // Counter fields match the lines' order: started, succeeded, failed, cancelled; Failure shows a
  // dialog only when nothing was cancelled, and only that case opens the result page.
  const SummaryCase cases[] = {
      {{3, 3, 0, 0}, Success, L"压缩完成", false},
      {{3, 2, 0, 1}, Success, L"压缩完成", false},
      {{4, 2, 1, 1}, Partial, L"成功2个文件，失败1个文件，用户取消1个文件", false},
      {{3, 2, 1, 0}, Partial, L"成功2个文件，失败1个文件", false},
      {{3, 0, 3, 0}, Failure, L"压缩失败: 共3个文件", true},
      {{3, 0, 2, 1}, Failure, nullptr, false},
      {{0, 0, 0, 4}, Failure, nullptr, false},
  };
  for (const SummaryCase& c : cases) {
    results.shown.clear();
    results.answer = 1;
    std::vector<std::wstring> opened;
    ImageRunCounters counters = c.counters;
    // An empty list: OK finds no good output to show.
    ShowImageRunSummary(counters, bll->List(), nullptr, L"https://example.invalid/result",
                        [&](const std::wstring& url) { opened.push_back(url); });
    SCOPED_TRACE(c.line ? WideToUtf8(c.line) : "none");
    if (c.line) {
      ASSERT_EQ(results.shown.size(), 1u);
      EXPECT_EQ(results.shown[0].type, c.type);
      EXPECT_EQ(results.shown[0].line, c.line);
    } else {
      EXPECT_TRUE(results.shown.empty());
    }
    EXPECT_EQ(opened.size(), c.opensResultPage ? 1u : 0u);
    // Every case must leave all four counters at zero.
    EXPECT_EQ(counters.started + counters.succeeded + counters.failed + counters.cancelled, 0);
  }
}

class ImageUsage : public ImageBll {
 protected:
  void Configure(bool on) {
    // Writes a product file that turns usage reports on or off and points the report server at the
    // loopback server.
    std::ofstream(root / "product.json") << R"({"UsageReport": ")" << (on ? "1" : "0")
                                         << R"(", "Config": {"UsageServerUrl": ")" << server.Url("/ev") << R"("}})";
    ASSERT_TRUE(LoadProductService(Bin(), (root / "product.json").string()));
  }
  void TearDown() override {
    // Reloads the product file from the binary folder so later tests see the usual service.
    LoadProductService(Bin(), Bin() + "/product.json");
    ImageBll::TearDown();
  }
  static std::string Bin() { return twtest::BinaryDir() + "/bin"; }
  LoopbackHttpServer server;
};

// The first run with reports off must send nothing; exactly one request afterwards shows that only
// the second run reported.
TEST_F(ImageUsage, TheStartButtonSendsItsSettingsOnlyWhenReportsAreOn) {
  Add("a.jpg", Fixture::kPhotoJpeg, 64, 64);
  ASSERT_TRUE(twtest::PumpUntil([&] { return InfoRead(); }, 60000));
  Configure(false);
  bll->OnStartButton();
  ASSERT_TRUE(twtest::PumpUntil([&] { return RunEnded(); }, 60000));
  Configure(true);
  bll->WorkingSettings().mode = 1;
  bll->WorkingSettings().ratio_quality = 30;
  bll->WorkingSettings().ratio_size = 1.0;
  bll->OnStartButton();
  ASSERT_TRUE(twtest::PumpUntil([&] { return RunEnded(); }, 60000));
  ASSERT_TRUE(server.WaitForRequests(1, std::chrono::seconds(10)));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].requestLine, "POST /ev?event=1 HTTP/1.1");
  const std::string& body = requests[0].body;
  for (const std::string part : {R"("function_module":"picture")", R"("export_format":"jpg")",
                                 R"("compressmode":"Compress by ratio")", R"("compressivestrength":"30%")",
                                 R"("compresspixel":"")", R"("window":"MainWnd")"}) {
    EXPECT_NE(body.find(part), std::string::npos) << part << " in " << body;
  }
  // With ratio_size 1.0, the pixel field is empty and the size is reported as 100% of the source.
  EXPECT_NE(body.find(WideToUtf8(L"源尺寸的100%")), std::string::npos) << body;
  EXPECT_NE(body.find(WideToUtf8(L"<开始转换>按钮")), std::string::npos) << body;
}

}  // namespace
