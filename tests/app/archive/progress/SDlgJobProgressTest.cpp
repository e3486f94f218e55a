/*
 * Drives SDlgJobProgress, the window that follows an extract or compress job: it is created
 * modeless, attached to a job, and each kTimerPoll timer message reads that job's JobProgress to
 * show the current file and percent, then switches to a finish view with a summary once the
 * progress is finished. Most tests attach jobs that never start and write their progress directly,
 * as a worker would. Stopping goes through a question dialog answered by the modal hook while the
 * job is paused, and the end, the finish buttons and shutdown post UM_RELEASE_WINDOW_HANDLE
 * through the FakeJobUi, which the tests count. Layout checks render offscreen snapshots at
 * several scales in both languages.
 */
#include "app/archive/progress/SDlgJobProgress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>

#include "app/archive/jobs/FileCompressAction.h"
#include "app/archive/jobs/FileUnCompressAction.h"
#include "app/core/process/SystemShutdown.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"
#include "app/ui/dialogs/SDlgTipChina.h"
#include "app/ui/windows/CDlgRecallMgr.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/controls/SProgress.h"
#include "platform/ui/paint/Canvas.h"
#include "platform/ui/paint/Scale.h"
#include "platform/win/Messages.h"
#include "tests/app/archive/ArchiveTestEnvironment.h"
#include "tests/app/archive/jobs/FakeJobUi.h"
#include "tests/app/ui/ShellTestUtil.h"
#include "tests/platform/ui/HostTestUtil.h"
#include "tests/platform/ui/UiTestApp.h"
#include "tests/support/PumpUntil.h"

using namespace tw::archive;
using namespace tw::core;
using namespace tw::ui;

namespace {

namespace fs = std::filesystem;
using tw::ui::SHostDialog;
using tw::ui::SWindow;

using tw::ui::test::kBlue;
using tw::ui::test::kWhite;

using HookGuard = tw::ui::test::ModalHookGuard;

// Counts power-off requests and reports success, so a test can see how many times the dialog asked
// the system.
class FakeShutdown : public ISystemShutdown {
 public:
  bool PowerOff() override {
    ++calls;
    return true;
  }
  int calls = 0;
};

// Shared by all the progress-window tests; it owns one compress job and one extract job on the
// same FakeJobUi, and the tests write their progress directly.
class TipHTest : public ::testing::Test {
 protected:
  // English is the default here; the face test switches the language per case.
  void SetUp() override { UseApp(true); }
  void TearDown() override {
    // The translator is cleared before the app goes, and every dialog must be gone by the end of
    // each test.
    SetTextTranslator(nullptr);
    EXPECT_EQ(CDlgRecallMgr::Instance().DialogCount(), 0u);
  }
  void UseApp(bool english) {
    // The old translator captures a raw pointer to the current app, so it is cleared before app_
    // is replaced.
    SetTextTranslator(nullptr);
    app_ = tw::ui::test::MakeApp(english);
    tw::ui::UiApp* app = app_.get();
    // Dialog texts go through the app's Tr, which gives the English strings the tests compare when
    // english is true.
    SetTextTranslator([app](const std::wstring& text) { return app->Tr(text); });
  }
  // Makes a modeless dialog with no parent and no job attached; creation failure is reported but
  // the dialog is still returned.
  std::unique_ptr<SDlgJobProgress> OpenProgress(SDlgTipHType type) {
    auto dlg = std::make_unique<SDlgJobProgress>(type);
    EXPECT_TRUE(dlg->CreateModeless(nullptr, nullptr));
    return dlg;
  }
  // A job that never runs: the test writes its progress as a worker would.
  std::unique_ptr<SDlgJobProgress> OpenWithIdleJob(SDlgTipHType type, bool shutdown = false) {
    auto dlg = OpenProgress(type);
    // Only AttachCompressJob takes the shutdown flag; AttachExtractJob has no such parameter.
    if (type == CompressProgress) {
      dlg->AttachCompressJob(&compress_, shutdown);
    } else {
      dlg->AttachExtractJob(extract_.get());
    }
    return dlg;
  }
  // Exactly one pointer is set in the running-job test; a null extract picks the compress job's
  // progress.
  static JobProgress& ProgressOfJob(FileUnCompressAction* extract, FileCompressAction* compress) {
    return extract ? extract->Progress() : compress->Progress();
  }
  JobProgress& ProgressOf(SDlgTipHType type) {
    return type == CompressProgress ? compress_.Progress() : extract_->Progress();
  }
  static std::wstring Text(SDlgTipH& dlg, const wchar_t* name) {
    SWindow* w = dlg.PageChild(name);
    return w ? w->GetWindowText() : L"<none>";
  }
  // The element holds its whole text: as wide (one line) or as tall (wrapped
  // at its width) as the text needs.
  static void ExpectRoomForText(SDlgTipH& dlg, const wchar_t* name) {
    SWindow* w = dlg.PageChild(name);
    ASSERT_NE(w, nullptr);
    // Single-line text is measured unbounded with width -1, wrapped text at the element's width,
    // so for wrapped text only the height can fall short.
    const bool wraps = w->GetTextFormat().multiLine;
    const tw::ui::Rect r = w->GetWindowRect();
    const tw::ui::Size need = tw::ui::Canvas::MeasureText(w->GetWindowText(), w->GetFont(), w->GetScale(), wraps,
                                                          wraps ? r.Width() : -1);
    EXPECT_GT(r.Height(), 0) << tw::WideToUtf8Lossy(name);
    EXPECT_GE(r.Height(), need.cy) << tw::WideToUtf8Lossy(name);
    // Ellipsized text may be narrower than its content by design, so the width is checked only for
    // text that neither wraps nor ellipsizes.
    if (!wraps && !w->GetTextFormat().ellipsis) {
      EXPECT_GE(r.Width(), need.cx) << tw::WideToUtf8Lossy(name);
    }
  }
  static bool Shown(SDlgTipH& dlg, const wchar_t* name) {
    SWindow* w = dlg.PageChild(name);
    return w && w->IsVisible();
  }
  // Clicks the centre of the element's rectangle, with integer halving rounding down: a rectangle
  // from 10 to 31 is clicked at 20.
  static void ClickOn(SDlgTipH& dlg, const wchar_t* name) {
    SWindow* w = dlg.PageChild(name);
    ASSERT_TRUE(w && w->IsVisible()) << tw::WideToUtf8Lossy(name);
    const tw::ui::Rect r = w->GetWindowRect();
    tw::ui::test::Click(dlg, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }

  tw::testing::UserFolders folders_;
  std::unique_ptr<tw::ui::UiApp> app_;
  std::shared_ptr<FakeJobUi> ui_ = std::make_shared<FakeJobUi>();
  // Members are built in declaration order, so ui_ exists before compress_ and extract_ take it.
  FileCompressAction compress_{ui_};
  // The fixture keeps ownership of the extract job and hands the dialog a raw pointer through
  // AttachExtractJob.
  std::unique_ptr<FileUnCompressAction> extract_ = std::make_unique<FileUnCompressAction>(ui_);
};

// --- faces ---------------------------------------------------------------------------

struct TipHFaceCase {
  SDlgTipHType type;
  // A DPI percentage applied to the offscreen surface before the dialog is created.
  int scale;
  bool english;
};

// Combines the shared fixture with one face case per run.
class TipHFaces : public TipHTest, public ::testing::WithParamInterface<TipHFaceCase> {};

TEST_P(TipHFaces, EachProgressFaceShowsItsPageAtItsSizeScaledOnce) {
  const TipHFaceCase c = GetParam();
  UseApp(c.english);
  // The DPI is set before OpenProgress so the dialog takes it when created.
  tw::ui::test::Offscreen(*app_).SetDpiPercent(c.scale);
  auto dlg = OpenProgress(c.type);
  EXPECT_EQ(dlg->GetScale(), c.scale);
  // At 100 percent the dialog is 518 by 309; at 150 it is about 777 by 463.5, and the one-pixel
  // margin covers rounding, while a size scaled twice, about 1165 wide, would fail.
  EXPECT_NEAR(dlg->GetSize().cx, tw::ui::ScaleByDpi(518, c.scale), 1);
  EXPECT_NEAR(dlg->GetSize().cy, tw::ui::ScaleByDpi(309, c.scale), 1);
  ASSERT_NE(dlg->GetPage(), nullptr);
  EXPECT_TRUE(dlg->GetPage()->IsVisible());
  // Snapshot names carry type, scale and language so each of the eight faces gets its own file.
  const std::string shot = "tiph_" + std::to_string(c.type) + "_" + std::to_string(c.scale) + (c.english ? "_en.png" : "_zh.png");
  const tw::ui::OffscreenSurface* s = twtest::Snapshot(*dlg, shot);
  ASSERT_NE(s, nullptr);
  // The caption strip is drawn blue with its title in white on it.
  SWindow* title = dlg->PageChild(L"text_title");
  ASSERT_NE(title, nullptr);
  // More than 20 blue pixels inside the title's rectangle show the caption strip was painted.
  EXPECT_GT(twtest::CountInk(*s, title->GetWindowRect(), kBlue), 20);
  const bool compress = c.type == CompressProgress;
  const std::wstring caption = c.english ? (compress ? L"Compression progress" : L"Extraction progress")
                                         : (compress ? L"压缩进度" : L"解压进度");
  EXPECT_EQ(dlg->GetTitle(), caption);
  EXPECT_EQ(title->GetWindowText(), caption);
  EXPECT_TRUE(Shown(*dlg, L"btn_cancel"));
  // While the job runs only Cancel is shown; OK and help belong to the finish view.
  EXPECT_FALSE(Shown(*dlg, L"btn_ok"));
  EXPECT_FALSE(Shown(*dlg, L"btn_help"));
  EXPECT_TRUE(Shown(*dlg, L"file_handleing_layout"));
  EXPECT_FALSE(Shown(*dlg, L"file_handledone_layout"));
  EXPECT_EQ(Text(*dlg, L"btn_cancel"), c.english ? L"Cancel" : L"取消");
  // White ink inside the cancel button shows its label was drawn on it.
  EXPECT_GT(twtest::CountInk(*s, dlg->PageChild(L"btn_cancel")->GetWindowRect(), kWhite), 30);
  // Everything shown lies inside the window.
  std::function<void(SWindow&)> inside = [&](SWindow& w) {
    if (!w.IsVisible()) return;
    const tw::ui::Rect r = w.GetWindowRect();
    // Only the right and bottom edges are compared with the dialog's size.
    EXPECT_LE(r.right, dlg->GetSize().cx) << tw::WideToUtf8Lossy(w.GetName());
    EXPECT_LE(r.bottom, dlg->GetSize().cy) << tw::WideToUtf8Lossy(w.GetName());
    for (const auto& child : w.Children()) inside(*child);
  };
  inside(*dlg->GetPage());
}

// Eight cases: two types, two scales and two languages.
std::vector<TipHFaceCase> AllFaces() {
  std::vector<TipHFaceCase> out;
  for (SDlgTipHType type : {ExtractProgress, CompressProgress}) {
    for (int scale : {100, 150}) {
      for (bool english : {true, false}) out.push_back({type, scale, english});
    }
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(All, TipHFaces, ::testing::ValuesIn(AllFaces()),
                         [](const ::testing::TestParamInfo<TipHFaceCase>& info) {
                           // Joins the three fields, such as type then _150_zh, so each case gets
                           // a distinct name.
                           return "type" + std::to_string(info.param.type) + "_" + std::to_string(info.param.scale) +
                                  (info.param.english ? "_en" : "_zh");
                         });

// --- polling and summary ---------------------------------------------------------------

TEST_F(TipHTest, PollShowsTheFileAndThePercentUntilTheJobEnds) {
  for (SDlgTipHType type : {ExtractProgress, CompressProgress}) {
    auto dlg = OpenWithIdleJob(type);
    JobProgress& progress = ProgressOf(type);
    progress.SetCurrentFile(L"photos.zip");
    // 42.7 shows as 42 in both the label and the bar, so the percent is truncated, not rounded.
    progress.Advance(42.7);
    // Sending the poll timer message directly updates the view at once instead of waiting for the
    // real timer.
    dlg->SendMessage(tw::WM_TIMER, SDlgJobProgress::kTimerPoll);
    EXPECT_EQ(Text(*dlg, L"tv_handle_fileName"),
              type == CompressProgress ? L"Compressing: \"photos.zip\"" : L"Extracting: \"photos.zip\"");
    EXPECT_EQ(Text(*dlg, L"tv_handle_pg"), L"42%");
    ExpectRoomForText(*dlg, L"tv_handle_fileName");
    ExpectRoomForText(*dlg, L"tv_handle_pg");
    EXPECT_EQ(dynamic_cast<tw::ui::SProgress*>(dlg->PageChild(L"pg_handle"))->GetValue(), 42);
    EXPECT_FALSE(dlg->IsFinished());
    EXPECT_TRUE(Shown(*dlg, L"btn_cancel"));
    progress.Advance(100);  // shows as 99 until the run ends
    dlg->SendMessage(tw::WM_TIMER, SDlgJobProgress::kTimerPoll);
    EXPECT_EQ(Text(*dlg, L"tv_handle_pg"), L"99%");
    ExpectRoomForText(*dlg, L"tv_handle_pg");
    EXPECT_FALSE(dlg->IsFinished());
  }
}

// Two jobs at once: the second progress window does not hide the first.
TEST_F(TipHTest, ASecondProgressWindowDoesNotCoverTheFirst) {
  auto first = OpenWithIdleJob(ExtractProgress);
  auto second = OpenWithIdleJob(CompressProgress);
  const tw::ui::Rect a = first->GetWindowRect(), b = second->GetWindowRect();
  // Both coordinates differ, so the second window is offset diagonally rather than laid exactly
  // over the first.
  EXPECT_NE(a.left, b.left);
  EXPECT_NE(a.top, b.top);
  // The work area containing the origin; the offset window must stay within its left, right and
  // bottom edges.
  const tw::ui::Rect work = app_->WindowSystem().WorkArea({0, 0});
  EXPECT_GE(b.left, work.left);
  EXPECT_LE(b.right, work.right);
  EXPECT_LE(b.bottom, work.bottom);
  // Once the first has gone, the next one takes the middle again.
  first.reset();
  second.reset();
  auto third = OpenWithIdleJob(ExtractProgress);
  // The third window lands exactly where the first one did.
  EXPECT_EQ(third->GetWindowRect(), a);
}

TEST_F(TipHTest, TheTimerPollsOnItsOwn) {
  auto dlg = OpenWithIdleJob(ExtractProgress);
  // One item and no errors give the single-success text.
  extract_->Progress().SetArchiveCount(1);
  extract_->Progress().Finish();
  // No poll message is sent here; the dialog's own timer must see the finished progress while
  // messages are pumped.
  twtest::PumpUntil([&] { return dlg->IsFinished(); });
  EXPECT_TRUE(dlg->IsFinished());
  EXPECT_EQ(Text(*dlg, L"tv_dlg_done_describe"), L"Extraction complete");
}

struct SummaryCase {
  const char* name;
  SDlgTipHType type;
  // Number of items the job reports, set with SetArchiveCount.
  int count;
  // Each error carries the item it belongs to, made current before the error is added.
  std::vector<JobError> errors;
  std::wstring text;
  // Lines in the tooltip, counted as newlines plus one; 0 means an empty tooltip.
  int tipLines;
  bool red;  // the single failure: red text, help instead of the folder, no time
};

class TipHSummary : public TipHTest, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(TipHSummary, TheFinishViewTellsWhatHappened) {
  const SummaryCase& c = GetParam();
  auto dlg = OpenWithIdleJob(c.type);
  JobProgress& progress = ProgressOf(c.type);
  progress.SetArchiveCount(c.count);
  for (const JobError& e : c.errors) {
    // The error's item is made current first, so the progress ties the error to that item; this is
    // how several messages for one item count as one failure.
    progress.SetCurrentItem(e.item);
    // A non-failed entry is added as a note, which reaches the tooltip but is not counted as a
    // failure.
    if (e.failed) {
      progress.AddError(e.path, e.text);
    } else {
      progress.AddNote(e.path, e.text);
    }
  }
  progress.Finish();
  dlg->SendMessage(tw::WM_TIMER, SDlgJobProgress::kTimerPoll);
  ASSERT_TRUE(dlg->IsFinished());
  EXPECT_FALSE(Shown(*dlg, L"file_handleing_layout"));
  EXPECT_FALSE(Shown(*dlg, L"tv_handle_pg"));
  EXPECT_TRUE(Shown(*dlg, L"file_handledone_layout"));
  EXPECT_FALSE(Shown(*dlg, L"btn_cancel"));
  SWindow* describe = dlg->PageChild(L"tv_dlg_done_describe");
  EXPECT_EQ(describe->GetWindowText(), c.text);
  ExpectRoomForText(*dlg, L"tv_dlg_done_describe");
  EXPECT_EQ(Shown(*dlg, L"btn_help"), c.red);
  EXPECT_EQ(Shown(*dlg, L"btn_ok"), !c.red);
  EXPECT_EQ(Shown(*dlg, L"tv_dlg_done_time"), !c.red);
  if (!c.red) {
    // The finish time is a four-digit year followed by two-digit month, day, hour, minute and
    // second.
    EXPECT_TRUE(std::regex_match(tw::WideToUtf8Lossy(Text(*dlg, L"tv_dlg_done_time")),
                                 std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d)")));
  }
  // The state icon and the describe text carry the same tooltip.
  EXPECT_EQ(dlg->PageChild(L"ic_dlg_done_state")->GetToolTipText(), describe->GetToolTipText());
  const std::wstring tip = describe->GetToolTipText();
  // Two messages give one newline and so two lines; an empty tooltip counts zero.
  const int lines = tip.empty() ? 0 : 1 + static_cast<int>(std::count(tip.begin(), tip.end(), L'\n'));
  EXPECT_EQ(lines, c.tipLines) << tw::WideToUtf8Lossy(tip);
  // A single failure's message also stands whole in the tooltip.
  if (c.red) {
    // The reason is the text after the first colon and space, for example The file is damaged from
    // Extraction failed: The file is damaged, and it must appear in the tooltip.
    EXPECT_NE(tip.find(c.text.substr(c.text.find(L": ") + 2)), std::wstring::npos) << tw::WideToUtf8Lossy(tip);
  }
  const tw::ui::OffscreenSurface* s = twtest::Snapshot(*dlg, std::string("tiph_summary_") + c.name + ".png");
  ASSERT_NE(s, nullptr);
  // More than ten pixels near this red, counted with 60 as CountColor's last argument, mean the
  // describe text is drawn red.
  const tw::ui::Color red{0xF7, 0x38, 0x38, 255};
  EXPECT_EQ(twtest::CountColor(*s, describe->GetWindowRect(), red, 60) > 10, c.red);
}

// Chinese messages show in English through the translator; with three errors on item 1 of 2 the
// job counts one failure yet gives three tooltip lines, and two failures on items 1 and 3 of 5
// leave 3 succeeded and 2 failed.
const SummaryCase kSummaries[] = {
    {"extract_one_done", ExtractProgress, 1, {}, L"Extraction complete", 0, false},
    {"compress_one_done", CompressProgress, 1, {}, L"Compressed successfully", 0, false},
    {"extract_three_done", ExtractProgress, 3, {}, L"3 files succeeded, 0 files failed", 0, false},
    {"two_of_five_failed",
     ExtractProgress,
     5,
     {{L"/in/b.zip", L"该文件已损坏", true, 1}, {L"/in/d.zip", L"文件已损坏或分卷缺失", true, 3}},
     L"3 files succeeded, 2 files failed",
     2,
     false},
    {"one_extract_failed", ExtractProgress, 1, {{L"/in/a.zip", L"该文件已损坏", true}},
     L"Extraction failed: The file is damaged", 1, true},
    {"one_compress_failed", CompressProgress, 1, {{L"/in/a.zip", L"磁盘存储空间不足", true}},
     L"Compression failed: Not enough disk space", 1, true},
    // A long message wraps on its lines and stands whole in the tooltip.
    {"one_long_failure", ExtractProgress, 1,
     {{L"/in/a.zip", L"There is not enough space on the disk to write the file; free some space and try again", true}},
     L"Extraction failed: There is not enough space on the disk to write the file; free some space and try again", 1,
     true},
    // A left-out link is told, never counted as a failure.
    {"skipped_link_is_no_failure", ExtractProgress, 1, {{L"/in/a.zip:evil", L"skipped: link", false}},
     L"Extraction complete", 1, false},
    // Two messages for one archive count as one failed archive.
    {"one_archive_two_messages",
     ExtractProgress,
     2,
     {{L"/in/a.zip", L"该文件已损坏", true}, {L"/in/a.zip", L"未输入压缩包密码", true}},
     L"1 files succeeded, 1 files failed",
     1,
     false},
    // Failures count by the job's item, whatever paths they name.
    {"three_items_failed_alike",
     CompressProgress,
     3,
     {{L"", L"压缩参数错误", true, 0}, {L"", L"压缩参数错误", true, 1}, {L"", L"压缩参数错误", true, 2}},
     L"0 files succeeded, 3 files failed",
     1,
     false},
    {"three_files_of_one_archive_failed",
     ExtractProgress,
     2,
     {{L"/out/a.txt", L"解压失败", true, 1}, {L"/out/b.txt", L"解压失败", true, 1}, {L"/out/c.txt", L"解压失败", true, 1}},
     L"1 files succeeded, 1 files failed",
     3,
     false},
};

// Each case's name is its test name, so every name must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(All, TipHSummary, ::testing::ValuesIn(kSummaries),
                         [](const ::testing::TestParamInfo<SummaryCase>& info) { return info.param.name; });

// A single failure's reason stands on the screen at each scale: the line
// wraps below its label, above the button and inside the window.
class TipHFailureScales : public TipHTest, public ::testing::WithParamInterface<int> {};

TEST_P(TipHFailureScales, TheReasonOfASingleFailureShows) {
  // One case per DPI percent, set before the dialog is made.
  const int scale = GetParam();
  tw::ui::test::Offscreen(*app_).SetDpiPercent(scale);
  auto dlg = OpenWithIdleJob(ExtractProgress);
  JobProgress& progress = ProgressOf(ExtractProgress);
  progress.SetArchiveCount(1);
  progress.AddError(L"/in/a.zip", L"The system cannot open the device or file: Permission denied");
  progress.Finish();
  dlg->SendMessage(tw::WM_TIMER, SDlgJobProgress::kTimerPoll);
  ASSERT_TRUE(dlg->IsFinished());
  SWindow* describe = dlg->PageChild(L"tv_dlg_done_describe");
  const std::wstring text = describe->GetWindowText();
  EXPECT_EQ(text, L"Extraction failed: The system cannot open the device or file: Permission denied");
  const tw::ui::Rect r = describe->GetWindowRect();
  // The height of one line, measured from a short sample without wrapping.
  const int line = tw::ui::Canvas::MeasureText(L"Ag", describe->GetFont(), describe->GetScale(), false).cy;
  // The message measured wrapped at the element's width; it must need more than one line for the
  // check to mean anything.
  const int whole = tw::ui::Canvas::MeasureText(text, describe->GetFont(), describe->GetScale(), true, r.Width()).cy;
  EXPECT_GT(whole, line) << "the message is longer than one line of the window";
  EXPECT_GE(r.Height(), whole) << "the element holds every line of the message";
  // The text must end above the help button, and the button must lie inside the window.
  EXPECT_LE(r.bottom, dlg->PageChild(L"btn_help")->GetWindowRect().top);
  EXPECT_LE(r.right, dlg->GetSize().cx);
  EXPECT_LE(dlg->PageChild(L"btn_help")->GetWindowRect().bottom, dlg->GetSize().cy);
  const tw::ui::OffscreenSurface* s =
      twtest::Snapshot(*dlg, "tiph_failure_reason_" + std::to_string(scale) + ".png");
  ASSERT_NE(s, nullptr);
  const tw::ui::Color red{0xF7, 0x38, 0x38, 255};
  // Red pixels counted only below the first line show the wrapped lines are painted, not clipped.
  EXPECT_GT(twtest::CountColor(*s, {r.left, r.top + line, r.right, r.bottom}, red, 60), 10)
      << "the lines below the first are drawn";
}

// Three scales: 100, 150 and 200 percent.
INSTANTIATE_TEST_SUITE_P(Scales, TipHFailureScales, ::testing::Values(100, 150, 200));

// --- stop question ----------------------------------------------------------------------

TEST_F(TipHTest, TheStopQuestionPausesTheJobAndOnlyYesReleasesIt) {
  // answer is the code the hook returns; released says whether that answer must cancel the job and
  // post a release.
  struct Case {
    SDlgTipHType type;
    const wchar_t* trigger;  // a button, or null for the window's close
    int answer;
    bool released;
  } cases[] = {
      {ExtractProgress, L"btn_cancel", kDlgEndOk, true},   {ExtractProgress, L"btn_close", kDlgEndCancel, false},
      {CompressProgress, L"btn_cancel", kDlgEndOk, true},  {CompressProgress, nullptr, kDlgEndClose, false},
      {CompressProgress, L"btn_close", kDlgEndOk, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(tw::WideToUtf8Lossy(c.trigger ? c.trigger : L"WM_CLOSE"));
    auto ui = std::make_shared<FakeJobUi>();
    // Fresh jobs per case, so a cancel or pause from one case cannot carry into the next.
    FileCompressAction compress(ui);
    FileUnCompressAction extract(ui);
    auto dlg = OpenProgress(c.type);
    if (c.type == CompressProgress) {
      dlg->AttachCompressJob(&compress, false);
    } else {
      dlg->AttachExtractJob(&extract);
    }
    JobProgress& progress = c.type == CompressProgress ? compress.Progress() : extract.Progress();
    // The job shows as running at 30 percent before the question is asked.
    progress.Advance(30);
    dlg->SendMessage(tw::WM_TIMER, SDlgJobProgress::kTimerPoll);
    std::wstring asked;
    bool pausedWhileAsking = false;
    HookGuard hook([&](SHostDialog& d) -> std::optional<int> {
      auto& tip = dynamic_cast<SDlgTipChina&>(d);
      if (!tip.GetLines().empty()) asked = tip.GetLines().front();
      // Read inside the hook while the question is open, to show the job is paused only during the
      // question.
      pausedWhileAsking = c.type == CompressProgress ? compress.paused.load() : extract.paused.load();
      return c.answer;
    });
    if (c.trigger) {
      ClickOn(*dlg, c.trigger);
    } else {
      // WM_CLOSE goes through the same question as the buttons.
      dlg->SendMessage(tw::WM_CLOSE);
    }
    EXPECT_EQ(asked, c.type == CompressProgress ? L"Compression is in progress. Are you sure you want to stop it?"
                                                : L"Extraction is in progress. Are you sure you want to stop it?");
    EXPECT_TRUE(pausedWhileAsking);
    EXPECT_FALSE(compress.paused || extract.paused) << "the answer ends the pause";
    EXPECT_EQ(compress.cancelled || extract.cancelled, c.released) << "a yes stops the job at once";
    EXPECT_EQ(ui->Count(UM_RELEASE_WINDOW_HANDLE), c.released ? 1 : 0);
    // Neither answer moves the dialog to its finish view, a yes included.
    EXPECT_FALSE(dlg->IsFinished());
  }
}

TEST_F(TipHTest, AfterTheEndCloseReleasesWithoutAsking) {
  auto dlg = OpenWithIdleJob(ExtractProgress);
  extract_->Progress().SetArchiveCount(1);
  extract_->Progress().Finish();
  // One poll moves the dialog to its finish view; after that the close button releases without a
  // question.
  dlg->SendMessage(tw::WM_TIMER, SDlgJobProgress::kTimerPoll);
  int asked = 0;
  HookGuard hook([&](SHostDialog&) -> std::optional<int> {
    ++asked;
    return kDlgEndOk;
  });
  ClickOn(*dlg, L"btn_close");
  EXPECT_EQ(asked, 0);
  // Exactly one release is posted for the close.
  EXPECT_EQ(ui_->Count(UM_RELEASE_WINDOW_HANDLE), 1);
}

// A running job held at its first progress report, stopped or let go
// through the question.
TEST_F(TipHTest, StoppingARunningJobLeavesNothingAndGoingOnFinishesIt) {
  // Four runs: both job types, each stopped and let go.
  for (SDlgTipHType type : {ExtractProgress, CompressProgress}) {
    for (bool stop : {true, false}) {
      SCOPED_TRACE(std::string(type == CompressProgress ? "compress, " : "extract, ") + (stop ? "stop" : "go on"));
      tw::testing::TempFolder work;
      fs::copy_file(tw::testing::Fixture("x.7z"), work / "x.7z");
      auto ui = std::make_shared<FakeJobUi>();
      std::unique_ptr<FileUnCompressAction> extract;
      std::unique_ptr<FileCompressAction> compress;
      auto dlg = OpenProgress(type);
      // What the job writes when it runs to its end.
      const fs::path result = type == CompressProgress ? work / "x.zip" : work / "x/src/sub/deeper/c.txt";
      if (type == CompressProgress) {
        compress = std::make_unique<FileCompressAction>(ui);
        dlg->AttachCompressJob(compress.get(), false);
        compress->paused = true;  // the worker holds in its first progress report
        FileCompressParam record;
        record.mode = 5;
        compress->Start({tw::Utf8ToWideLossy(work / "x.7z")}, record);
      } else {
        extract = std::make_unique<FileUnCompressAction>(ui);
        dlg->AttachExtractJob(extract.get());
        extract->paused = true;
        FileUnCompressParam record;
        record.mode = 4;
        extract->Start({tw::Utf8ToWideLossy(work / "x.7z")}, record);
      }
      // OK stops the job and Cancel lets it go on.
      HookGuard hook([&](SHostDialog&) -> std::optional<int> { return stop ? kDlgEndOk : kDlgEndCancel; });
      // The click pauses the worker for the question, and the answer lifts the pause.
      ClickOn(*dlg, L"btn_cancel");
      if (stop) {
        EXPECT_GE(ui->Count(UM_RELEASE_WINDOW_HANDLE), 1);
        // The dialog goes first, then the jobs, and destroying a job cancels and waits for its
        // worker, so the file checks run after it has stopped.
        dlg.reset();
        extract.reset();  // what the main window does on the release
        compress.reset();
        EXPECT_FALSE(fs::exists(result));
        int files = 0;
        // Counts regular files in the whole work tree, which would include any partial output.
        for (const auto& entry : fs::recursive_directory_iterator(work.Path())) files += entry.is_regular_file();
        EXPECT_EQ(files, 1) << "only the source is left";
      } else {
        if (extract) extract->Wait();
        if (compress) compress->Wait();
        EXPECT_EQ(ui->Count(UM_RELEASE_WINDOW_HANDLE), 0);
        // Shown reaches 100 only after Finish, so the job ran to its end.
        EXPECT_EQ(ProgressOfJob(extract.get(), compress.get()).Shown(), 100);
        EXPECT_TRUE(fs::exists(result));
        // A poll after the worker ends moves the dialog to the finish view.
        dlg->SendMessage(tw::WM_TIMER, SDlgJobProgress::kTimerPoll);
        EXPECT_TRUE(dlg->IsFinished());
      }
    }
  }
}

// --- finish view buttons ---------------------------------------------------------------

TEST_F(TipHTest, OpenFolderShowsTheResultThroughTheDesktopAndReleases) {
  tw::testing::TempFolder work;
  fs::copy_file(tw::testing::Fixture("x.zip"), work / "x.zip");
  // A folder named src already exists, so the archive's top-level src cannot take that name.
  fs::create_directories(work / "src");
  auto job = std::make_unique<FileUnCompressAction>(ui_);
  FileUnCompressParam record;
  record.mode = 2;
  job->Start({tw::Utf8ToWideLossy(work / "x.zip")}, record);
  // The job ends before the dialog is attached, so the first poll shows the finish view at once.
  job->Wait();
  auto dlg = OpenProgress(ExtractProgress);
  dlg->AttachExtractJob(job.get());
  dlg->SendMessage(tw::WM_TIMER, SDlgJobProgress::kTimerPoll);
  ASSERT_TRUE(dlg->IsFinished());
  // Nothing is selected or opened before the click.
  EXPECT_TRUE(ui_->selected.empty() && ui_->opened.empty());
  ClickOn(*dlg, L"btn_ok");
  // The top-level folder "src" existed, so the archive's went to "src(1)".
  ASSERT_EQ(ui_->selected.size(), 1u);
  // OK selects the extracted folder through the FakeJobUi rather than opening it.
  EXPECT_EQ(ui_->selected[0], tw::Utf8ToWideLossy(work / "src(1)"));
  EXPECT_EQ(ui_->Count(UM_RELEASE_WINDOW_HANDLE), 1);
}

TEST_F(TipHTest, HelpOpensTheContactPageAndReleases) {
  auto dlg = OpenWithIdleJob(CompressProgress);
  int opened = 0;
  // openContactPage is replaced so the click is counted instead of opening a page.
  dlg->openContactPage = [&] { ++opened; };
  compress_.Progress().SetArchiveCount(1);
  // One failure out of one item gives the red view, where help replaces OK.
  compress_.Progress().AddError(L"/in/a", L"无法压缩该文件");
  compress_.Progress().Finish();
  dlg->SendMessage(tw::WM_TIMER, SDlgJobProgress::kTimerPoll);
  ClickOn(*dlg, L"btn_help");
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(ui_->Count(UM_RELEASE_WINDOW_HANDLE), 1);
}

TEST_F(TipHTest, ShutdownWhenDoneAsksTheSystemOnceEvenAfterFailures) {
  struct Case {
    SDlgTipHType type;
    bool flag;
    int calls;
  } cases[] = {{CompressProgress, true, 1}, {CompressProgress, false, 0}, {ExtractProgress, true, 0}};
  for (const Case& c : cases) {
    auto fake = std::make_shared<FakeShutdown>();
    // The fake is installed for this case only and removed at its end.
    SetSystemShutdown(fake);
    // Posts are cleared so the release count covers this case alone.
    ui_->posts.clear();
    auto dlg = OpenProgress(c.type);
    if (c.type == CompressProgress) {
      dlg->AttachCompressJob(&compress_, c.flag);
    } else {
      dlg->AttachExtractJob(extract_.get());
    }
    JobProgress& progress = ProgressOf(c.type);
    progress.SetArchiveCount(2);
    // The failure does not stop the shutdown request.
    progress.AddError(L"/in/a", L"无法压缩该文件");
    progress.Finish();
    dlg->SendMessage(tw::WM_TIMER, SDlgJobProgress::kTimerPoll);
    // Polling twice after the end shows shutdown is asked for once, not on every poll.
    dlg->SendMessage(tw::WM_TIMER, SDlgJobProgress::kTimerPoll);
    EXPECT_EQ(fake->calls, c.calls);
    // A release is posted only in the case that asked for shutdown, so a plain finish leaves the
    // window open.
    EXPECT_EQ(ui_->Count(UM_RELEASE_WINDOW_HANDLE), c.calls);
    SetSystemShutdown(nullptr);
  }
}

}  // namespace
