// The audio page in an offscreen host with a scripted converter: its faces
// in both languages at two scales, a run from the start button to the
// summary, a stop in the middle of a run and one while files wait, a remove
// asked for a running row, and a large add that leaves the UI thread
// serving its loop.
#include "app/modules/audiovideo/audio/page/SPartModuleAudioController.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"
#include "app/engine/convert/MCConvertTask.h"
#include "app/modules/audiovideo/audio/CaBllMain.h"
#include "app/modules/audiovideo/audio/data/CaFileArgConvert.h"
#include "app/modules/audiovideo/audio/tasks/CaTaskCenter.h"
#include "app/modules/audiovideo/audio/tasks/CaTaskNotify.h"
#include "app/ui/controls/combo/SComboBoxEx.h"
#include "app/ui/controls/listview/SItemPanel.h"
#include "app/ui/controls/listview/SMCListViewEx.h"
#include "app/ui/parts/SCtrlPart.h"
#include "app/ui/windows/SDlgBaseWnd.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/controls/SHeaderCtrl.h"
#include "tests/app/modules/audiovideo/audio/AudioTestSupport.h"
#include "tests/app/ui/PageTestUtil.h"
#include "tests/app/ui/ProgramTestApp.h"
#include "tests/app/ui/ShellTestUtil.h"
#include "tests/platform/ui/UiTestApp.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

using namespace tw::core;
using namespace tw::modules::audiovideo;
using namespace tw::ui;

namespace {

using tw::ui::Rect;
using tw::ui::SWindow;

// A PCM WAV of `seconds` of a square wave, 16-bit stereo.
std::string WavBytes(double seconds, int rate = 8000) {
  // For 1.0 s at 8000 Hz: 8000 frames, and at 4 bytes each (two 16-bit channels) 32000 data bytes,
  // so the RIFF size is 36 + 32000 = 32036.
  const std::uint32_t frames = static_cast<std::uint32_t>(seconds * rate);
  const std::uint32_t data = frames * 4;
  std::string out;
  // Both helpers append a value's bytes in host byte order.
  auto u32 = [&out](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&out](std::uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
  out += "RIFF";
  u32(36 + data);
  out += "WAVEfmt ";
  u32(16);
  // The fmt chunk holds PCM format 1, 2 channels, the rate, a byte rate of rate × 4, block align 4
  // and 16 bits per sample.
  u16(1);
  u16(2);
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate) * 4);
  u16(4);
  u16(16);
  out += "data";
  u32(data);
  for (std::uint32_t i = 0; i < frames; ++i) {
    // The sign flips every 20 frames, so one period is 40 frames: 200 Hz at 8000 Hz.
    const std::int16_t s = (i / 20) % 2 ? 8000 : -8000;
    u16(static_cast<std::uint16_t>(s));
    u16(static_cast<std::uint16_t>(s));
  }
  return out;
}

using Prompt = twtest::AnsweringPrompt;

// The page as the main window sees it: the loading report it posts is taken
// (and freed) as the main window would.
class TestPage : public SPartModuleAudioController {
 public:
  using SPartModuleAudioController::SPartModuleAudioController;
  // Only the loading report is taken here; every other message goes on to the page.
  tw::LRESULT OnUserMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override {
    if (msg == UM_FILES_LOADED) {
      // The page hands over the rejected-name vector through wParam; the unique_ptr frees it on
      // return, and a null pointer counts as an empty list.
      std::unique_ptr<std::vector<std::wstring>> rejected(reinterpret_cast<std::vector<std::wstring>*>(wParam));
      reports.push_back({rejected ? *rejected : std::vector<std::wstring>{}, static_cast<int>(lParam)});
      return 0;
    }
    return SPartModuleAudioController::OnUserMessage(msg, wParam, lParam);
  }
  struct Report {
    std::vector<std::wstring> rejected;
    int module;
  };
  std::vector<Report> reports;
};

// Each test calls Open first. TearDown lets held conversions go, waits until the page can close,
// then destroys page, host, dialogs and app in that order before clearing the global prompt and
// translator.
class AudioPage : public TempHome {
 protected:
  void Open(bool english = false, int scale = 100) {
    std::filesystem::create_directories(root / "home/Desktop");
    work = root / "work";
    std::filesystem::create_directories(work);
    app = shelltest::MakeProgramApp(english, scale);
    // The host layout is 1180 by 660 and holds a single part that fills the root.
    app->Resources().AddMemory(L"LAYOUT", L"audio_host",
                               "<SOUI size=\"1180,660\"><root><part name=\"part_audio\" pos=\"0,0,-0,-0\"/></root></SOUI>");
    SetTextTranslator([a = app.get()](const std::wstring& text) { return a->Tr(text); });
    prompt = std::make_shared<Prompt>();
    SetUserPrompt(prompt);
    results = std::make_unique<twtest::ResultDialogs>();
    host = std::make_unique<SDlgBaseWnd>(L"audio_host");
    ASSERT_NE(host->Create(nullptr, scale), nullptr);
    auto* part = host->FindChildByName2<SCtrlPart>(L"part_audio");
    ASSERT_NE(part, nullptr);
    page = std::make_unique<TestPage>(*host, part);
    page->hostWnd = host.get();
    page->partWnd = part;
    script->output = "compressed";
    // The scripted converter factory is installed before the part is attached and shown, so every
    // run on the page uses the script.
    Center().SetConverterFactory(audiotest::FakeFactory(script));
    AttachPart(*host, part, page.get());
    page->OnShow(kAudioModule, 0);
    // Opening the page must leave no resource errors on the app.
    EXPECT_TRUE(app->Errors().empty());
  }
  void TearDown() override {
    if (page) {
      script->Release();
      // PrepareClose returns false when the close has to wait for running tasks; the loop then
      // pumps until the page says it is ready.
      if (!page->PrepareClose()) twtest::PumpUntil([&] { return page->IsCloseReady(); });
    }
    page.reset();
    host.reset();
    results.reset();
    app.reset();
    SetUserPrompt(nullptr);
    SetTextTranslator(nullptr);
    TempHome::TearDown();
  }

  CaTaskCenter& Center() { return CaBllMain::GetInstance()->TaskCenter(); }
  CaFileStore& Store() { return Center().Files(); }
  std::wstring Wav(const std::string& name, double seconds = 1.0) {
    twtest::WriteFile((work / name).string(), WavBytes(seconds));
    return W(work / name);
  }
  // Lists the files as the loading dialog would, on a thread of its own.
  void Load(std::vector<std::wstring> paths) {
    // The count before loading lets the wait detect this load's report and not an earlier one.
    const std::size_t reports = page->reports.size();
    std::thread loader([&] { page->LoadFiles(std::move(paths)); });
    // LoadFiles runs and returns on its own thread; its report is delivered to the page only when
    // the UI loop is pumped afterwards.
    loader.join();
    ASSERT_TRUE(twtest::PumpUntil([&] { return page->reports.size() > reports; }));
    page->Refresh();
  }
  SWindow* Find(const wchar_t* name) { return host->FindChildByName(name); }
  void Click(const wchar_t* name) { ASSERT_TRUE(twtest::FireCommand(Find(name))) << tw::WideToUtf8Lossy(name); }
  // Reads the running flag from the shared business singleton, which lasts across tests.
  bool Running() { return CaBllMain::GetInstance()->HasState(kCaStateRunning); }
  std::wstring StartText() { return Find(L"btn_start")->GetWindowText(); }

  std::filesystem::path work;
  std::shared_ptr<audiotest::Script> script = std::make_shared<audiotest::Script>();
  std::unique_ptr<tw::ui::UiApp> app;
  std::shared_ptr<Prompt> prompt;
  std::unique_ptr<twtest::ResultDialogs> results;
  std::unique_ptr<SDlgBaseWnd> host;
  std::unique_ptr<TestPage> page;
};

struct FaceCase {
  int scale;
  bool english;
};

class AudioPageFaces : public AudioPage, public ::testing::WithParamInterface<FaceCase> {
 protected:
  void TestBody() override {}
};

TEST_P(AudioPageFaces, ShowTheListAndTheSettingsInsideTheWindow) {
  const FaceCase c = GetParam();
  Open(c.english, c.scale);
  // For example, scale 150 in English gives "150_en.png".
  const std::string suffix = std::to_string(c.scale) + (c.english ? "_en.png" : "_zh.png");
  EXPECT_TRUE(Find(L"btnDropfile")->IsVisible());
  EXPECT_TRUE(Find(L"winAudioRight")->IsDisabled());
  const auto* empty = twtest::Snapshot(*host, "audio_page_empty_" + suffix);
  ASSERT_NE(empty, nullptr);
  // The empty page's drop button must show more than 100 non-white pixels.
  EXPECT_GT(twtest::CountInk(*empty, Find(L"btnDropfile")->GetWindowRect(), tw::ui::test::kWhite), 100);

  Load({Wav("a.wav", 1.5), Wav("b.wav", 2.0)});
  host->UpdateLayout();
  EXPECT_FALSE(Find(L"btnDropfile")->IsVisible());
  EXPECT_FALSE(Find(L"winAudioRight")->IsDisabled());
  auto* header = host->FindChildByName2<tw::ui::SHeaderCtrl>(L"lv_audio_header");
  EXPECT_EQ(header->GetItem(0).text, c.english ? L"   Name (2)" : L"   文件名称（2）");
  EXPECT_EQ(StartText(), c.english ? L"Compress now" : L"立即压缩");
  auto* mode = host->FindChildByName2<SComboBoxEx>(L"com_audioMode");
  ASSERT_EQ(mode->GetCount(), 2);
  auto* format = host->FindChildByName2<SComboBoxEx>(L"cbb_cmpsFormat");
  ASSERT_EQ(format->GetCount(), 2);
  // The format box holds two entries: index 0 keeps the source format, and index 1 is MP3.
  EXPECT_EQ(format->GetCurSel(), 1) << "MP3 is the default export format";
  EXPECT_EQ(format->GetLBText(0), c.english ? L"Source format" : L"原文件格式");
  // In the default mode the level box is shown and the size box is hidden.
  EXPECT_TRUE(Find(L"wnd_cmpsLevel")->IsVisible());
  EXPECT_FALSE(Find(L"wnd_cmpsSize")->IsVisible());

  // The snapshot waits until the list view has built panels for both rows.
  ASSERT_TRUE(twtest::PumpUntil([&] {
    auto* lv = host->FindChildByName2<SMCListViewEx>(L"lv_convert");
    return lv->GetVisiblePanelCount() == 2;
  }));
  const auto* full = twtest::Snapshot(*host, "audio_page_list_" + suffix);
  ASSERT_NE(full, nullptr);
  const Rect client = host->GetRoot()->GetWindowRect();
  // Each control must have a width and lie inside the client area at this scale.
  for (const wchar_t* name : {L"btn_addFile", L"btn_addFolder", L"btn_empty", L"lv_convert", L"btn_start",
                              L"cbb_cmpsFormat", L"com_audioMode", L"com_cmpsLevel", L"radio_audio_path_source",
                              L"radio_audio_path_custom", L"edit_outpath", L"btn_openDir", L"btn_selectFolder"}) {
    SCOPED_TRACE(tw::WideToUtf8Lossy(name));
    const Rect r = Find(name)->GetWindowRect();
    EXPECT_GT(r.Width(), 0);
    EXPECT_LE(r.right, client.right);
    EXPECT_LE(r.bottom, client.bottom);
  }
  // Each row shows its name and the waiting state.
  auto* lv = host->FindChildByName2<SMCListViewEx>(L"lv_convert");
  ASSERT_NE(lv->GetItemPanel(0), nullptr);
  EXPECT_EQ(lv->GetItemPanel(0)->FindChildByName(L"txt_item_fileName")->GetWindowText(), L"a.wav");
  EXPECT_EQ(lv->GetItemPanel(1)->FindChildByName(L"item_txt_status")->GetWindowText(),
            c.english ? L"Pending" : L"待处理");
  EXPECT_GT(twtest::CountInk(*full, Find(L"btn_start")->GetWindowRect(), tw::ui::test::kWhite), 100);
  EXPECT_GT(twtest::CountInk(*full, Find(L"lv_convert")->GetWindowRect(), tw::ui::test::kWhite), 200);
}

INSTANTIATE_TEST_SUITE_P(All, AudioPageFaces,
                         ::testing::Values(FaceCase{100, true}, FaceCase{100, false}, FaceCase{150, true},
                                           FaceCase{150, false}),
                         [](const ::testing::TestParamInfo<FaceCase>& info) {
                           // The case names read like "100_en" and "150_zh".
                           return std::to_string(info.param.scale) + (info.param.english ? "_en" : "_zh");
                         });

TEST_F(AudioPage, StartRunsEveryRowAndShowsTheSummary) {
  Open();
  Load({Wav("a.wav"), Wav("b.wav")});
  ASSERT_EQ(Store().GetCount(), 2u);
  Click(L"btn_start");
  // While the run lasts, the start button shows the stop text.
  EXPECT_EQ(StartText(), L"停止压缩");
  // The run is over only when the state flag is cleared and the button text is back.
  ASSERT_TRUE(twtest::PumpUntil([&] { return !Running() && StartText() == L"立即压缩"; }));
  ASSERT_EQ(results->shown.size(), 1u);
  EXPECT_EQ(results->shown[0].type, Success);
  EXPECT_EQ(results->shown[0].line, L"压缩完成");
  for (std::size_t i = 0; i < 2; ++i) {
    const CaFileRow row = Store().GetAt(i).row;
    EXPECT_EQ(row.status, kCaStatusSucceeded);
    EXPECT_EQ(row.button, kCaButtonRerun);
    EXPECT_FALSE(row.outputPath.empty());
    EXPECT_TRUE(std::filesystem::exists(tw::WideToUtf8Lossy(row.outputPath)));
    // A finished row no longer shows the " --" marker text.
    EXPECT_NE(row.statusText, L" --");
  }
}

// Files handed over during a run join it: none is left waiting after the
// summary, and a row the user stopped is not started again.
TEST_F(AudioPage, FilesListedDuringARunAreRunInIt) {
  Open();
  // With hold set, scripted conversions block until Release, and WaitEntered(1) returns once one
  // has begun.
  script->hold = true;
  Load({Wav("a.wav"), Wav("b.wav")});
  Click(L"btn_start");
  ASSERT_TRUE(script->WaitEntered(1));
  // The row button stops b for good; the run goes on.
  page->OnConvertItem(1, W(work / "b.wav"), kCaButtonCancel);
  Load({Wav("late.wav"), Wav("later.wav")});
  // Rows a, b, late, later and handed make 5.
  EXPECT_EQ(page->AddFiles({Wav("handed.wav")}), 5);
  script->Release();
  ASSERT_TRUE(twtest::PumpUntil([&] { return !Running() && StartText() == L"立即压缩"; }));
  ASSERT_EQ(results->shown.size(), 1u);
  EXPECT_EQ(results->shown[0].type, Success);
  for (std::size_t i = 0; i < Store().GetCount(); ++i) {
    const CaFileRow row = Store().GetAt(i).row;
    SCOPED_TRACE(tw::WideToUtf8Lossy(row.name));
    // Only b, stopped by its row button, stays waiting and has no output.
    EXPECT_EQ(row.status, row.name == L"b.wav" ? kCaStatusWaiting : kCaStatusSucceeded);
    EXPECT_EQ(row.outputPath.empty(), row.name == L"b.wav");
  }
}

// The loading dialog is still reading a file into the page when the run's
// last file ends: the run waits for it, and runs it.
TEST_F(AudioPage, ARunEndingWhileFilesAreBeingListedWaitsForThem) {
  Open();
  Load({Wav("first.wav")});
  // While loading is flagged as running, the end of the last file must not end the run.
  page->LoadingStarted();
  Click(L"btn_start");
  ASSERT_TRUE(twtest::PumpUntil([&] { return Store().GetAt(0).row.status == kCaStatusSucceeded; }));
  // Within the 500 bound no summary appears, and the run is still flagged as running.
  EXPECT_FALSE(twtest::PumpUntil([&] { return !results->shown.empty(); }, 500));
  EXPECT_TRUE(Running());
  Load({Wav("late.wav")});
  // Once loading ends, the late file is run and the run finishes with a single summary.
  page->LoadingEnded();
  ASSERT_TRUE(twtest::PumpUntil([&] { return !Running() && StartText() == L"立即压缩"; }));
  ASSERT_EQ(results->shown.size(), 1u);
  ASSERT_EQ(Store().GetCount(), 2u);
  EXPECT_EQ(Store().GetAt(1).row.status, kCaStatusSucceeded);
  EXPECT_FALSE(Store().GetAt(1).row.outputPath.empty());
}

TEST_F(AudioPage, TheOutputBoxFollowsTheOutputTypeAndTheSubfolderSetting) {
  Open();
  // The desktop path ends in a slash, as the box shows it.
  const std::wstring desktop = W(root / "home" / "Desktop") + L"/";
  struct Case {
    const wchar_t* radio;
    bool withSubfolder;
    std::wstring shown;
  } cases[] = {
      {L"radio_audio_path_custom", false, desktop},
      {L"radio_audio_path_custom", true, desktop + L"TollwickZip/"},
      {L"radio_audio_path_source", true, L"原文件所在目录下的TollwickZip文件夹"},
      {L"radio_audio_path_source", false, L"原文件所在目录"},
  };
  for (const Case& c : cases) {
    // The radio is clicked before the subfolder setting changes, so each case shows the text for
    // both settings.
    Click(c.radio);
    page->OnOutputSubfolderChanged(c.withSubfolder);
    EXPECT_EQ(Find(L"edit_outpath")->GetWindowText(), c.shown) << tw::WideToUtf8Lossy(c.radio) << c.withSubfolder;
  }
}

TEST_F(AudioPage, FailedFilesEndInTheFailureSummaryAndTheirRowsTellWhy) {
  Open();
  // A scripted result of -5 makes every conversion fail with that code, so the summary counts both
  // files.
  script->result = -5;
  Load({Wav("a.wav"), Wav("b.wav")});
  Click(L"btn_start");
  ASSERT_TRUE(twtest::PumpUntil([&] { return !Running() && StartText() == L"立即压缩"; }));
  ASSERT_EQ(results->shown.size(), 1u);
  EXPECT_EQ(results->shown[0].type, Failure);
  EXPECT_EQ(results->shown[0].line, L"压缩失败: 共2个文件");
  const CaFileRow row = Store().GetAt(0).row;
  EXPECT_EQ(row.status, kCaStatusFailed);
  EXPECT_EQ(row.errorCode, -5);
  EXPECT_EQ(row.statusText, L" --");
  // The row says so, and its state tells the code and the engine's message.
  host->UpdateLayout();
  auto* lv = host->FindChildByName2<SMCListViewEx>(L"lv_convert");
  ASSERT_TRUE(twtest::PumpUntil([&] {
    host->UpdateLayout();
    return lv->GetItemPanel(0) != nullptr;
  }));
  ASSERT_NE(twtest::Snapshot(*host), nullptr);
  SWindow* panel = lv->GetItemPanel(0);
  EXPECT_EQ(panel->FindChildByName(L"item_txt_status")->GetWindowText(), L"失败");
  // The tooltip joins the row's error code with the converter's message.
  EXPECT_EQ(panel->FindChildByName(L"winStatus")->GetToolTipText(), L"错误代码：-5\n错误信息：engine says no");
  EXPECT_TRUE(panel->FindChildByName(L"img_state")->IsVisible());
  // After a failed run only the input WAVs are left in the work folder.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(work))
    if (entry.is_regular_file()) {
      EXPECT_EQ(entry.path().extension(), ".wav") << entry.path() << ": a failed run left its output";
    }
}

TEST_F(AudioPage, AStopInTheMiddleOfARunLeavesNoOutputAndNoSummary) {
  Open();
  script->hold = true;
  script->partial = "partial";  // a stopped conversion leaves a started output behind
  Load({Wav("a.wav"), Wav("b.wav"), Wav("c.wav")});
  Click(L"btn_start");
  ASSERT_TRUE(script->WaitEntered(1));
  Click(L"btn_start");  // the button stops the run
  ASSERT_TRUE(twtest::PumpUntil([&] { return !Running() && StartText() == L"立即压缩"; }));
  EXPECT_TRUE(prompt->tips.empty());
  // The streamed message runs only when the expectation fails, so front() is reached only when
  // there is a dialog.
  EXPECT_TRUE(results->shown.empty()) << tw::WideToUtf8Lossy(results->shown.front().line);
  for (std::size_t i = 0; i < 3; ++i) {
    const CaFileRow row = Store().GetAt(i).row;
    EXPECT_EQ(row.status, kCaStatusWaiting);
    EXPECT_EQ(row.button, kCaButtonRerun) << "the end of a whole-list run offers every row again";
    EXPECT_EQ(row.statusText, L" --");
  }
  // The partial outputs of the stopped conversions have been removed.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(work))
    if (entry.is_regular_file()) {
      EXPECT_EQ(entry.path().extension(), ".wav") << entry.path();
    }
}

TEST_F(AudioPage, AStopWhileEveryFileWaitsShowsNoDialog) {
  Open();
  script->hold = true;
  const int workers = CaTaskCenter::DefaultWorkerCount();
  std::vector<std::wstring> files;
  // Two more files than workers ensures at least two are still queued when the stop comes.
  for (int i = 0; i < workers + 2; ++i) files.push_back(Wav("f" + std::to_string(i) + ".wav"));
  Load(files);
  Click(L"btn_start");
  // Stop at once: the files still queued are cancelled before they ever ran.
  Click(L"btn_start");
  ASSERT_TRUE(twtest::PumpUntil([&] { return !Running() && StartText() == L"立即压缩"; }));
  EXPECT_TRUE(prompt->tips.empty());
  EXPECT_TRUE(results->shown.empty()) << tw::WideToUtf8Lossy(results->shown.front().line);
  // The next run counts afresh.
  script->Release();
  Click(L"btn_start");
  ASSERT_TRUE(twtest::PumpUntil([&] { return !Running() && StartText() == L"立即压缩"; }));
  ASSERT_EQ(results->shown.size(), 1u);
  EXPECT_EQ(results->shown[0].type, Success);
  EXPECT_EQ(results->shown[0].line, L"压缩完成");
}

// A queue that drains with a file counted as started but no result counted
// (its report still on the way) has nothing to sum up: no "0 files" dialog.
TEST_F(AudioPage, ADrainedQueueWithoutResultsShowsNoDialog) {
  Open();
  Load({Wav("a.wav")});
  auto started = std::make_unique<CaTaskNotify>();
  started->file = W(work / "a.wav");
  // The notice is passed by pointer through wParam, and release() hands ownership to the page.
  page->OnUserMessage(UM_AUDIO_FILE_STARTED, reinterpret_cast<tw::WPARAM>(started.release()), 0);
  // The drain notice carries the compress queue's address in lParam.
  page->OnUserMessage(UM_TASK_QUEUE_DRAINED, 0, reinterpret_cast<tw::LPARAM>(&Center().GetQueue(kCaQueueCompress)));
  EXPECT_TRUE(prompt->tips.empty());
  EXPECT_TRUE(results->shown.empty()) << tw::WideToUtf8Lossy(results->shown.front().line);
  // The drain resets the started count even though no summary was shown.
  EXPECT_EQ(CaBllMain::GetInstance()->RunStats()[kCaQueueCompress].started, 0) << "the counts start afresh";
}

// The pool drains between two files when its workers are faster than the
// run that queues them: that notice comes before the later files' reports
// and must not end the run.
TEST_F(AudioPage, ADrainBeforeTheLastReportDoesNotEndTheRun) {
  Open();
  Load({Wav("a.wav"), Wav("b.wav")});
  CaBllMain& bll = *CaBllMain::GetInstance();
  // The flags are set directly, so the page believes a whole-list run is going on with no workers
  // started.
  bll.AddState(kCaStateWholeList | kCaStateRunning);
  page->SetStartButtonText(L"停止压缩");
  for (std::size_t i = 0; i < 2; ++i) Store().ResetStatusAt(i);
  auto report = [&](const std::filesystem::path& file) {
    auto done = std::make_unique<CaTaskNotify>();
    done->file = W(file);
    // The output path names a real file, created under an _out.mp3 name.
    done->outputPath = Wav(file.stem().string() + "_out.mp3");
    page->OnUserMessage(UM_AUDIO_FILE_DONE, reinterpret_cast<tw::WPARAM>(done.release()), 0);
  };
  auto drained = [&] {
    page->OnUserMessage(UM_TASK_QUEUE_DRAINED, 0, reinterpret_cast<tw::LPARAM>(&Center().GetQueue(kCaQueueCompress)));
  };
  report(work / "a.wav");
  // After the first report b has no result yet, so this drain must leave the run going.
  drained();
  EXPECT_TRUE(results->shown.empty());
  EXPECT_TRUE(Running());
  EXPECT_EQ(StartText(), L"停止压缩");
  report(work / "b.wav");
  // With both results in, the drain ends the run and shows a single success summary.
  drained();
  ASSERT_EQ(results->shown.size(), 1u);
  EXPECT_EQ(results->shown[0].type, Success);
  EXPECT_EQ(results->shown[0].line, L"压缩完成");
  EXPECT_FALSE(Running());
  EXPECT_EQ(StartText(), L"立即压缩");
}

TEST_F(AudioPage, ARunningRowIsNotRemoved) {
  Open();
  script->hold = true;
  Load({Wav("a.wav"), Wav("b.wav")});
  Click(L"btn_start");
  ASSERT_TRUE(script->WaitEntered(1));
  // Removing a row that is running is refused with a tip, and the row stays in the list.
  EXPECT_FALSE(page->OnRemoveItem(0));
  ASSERT_EQ(prompt->tips.size(), 1u);
  EXPECT_EQ(prompt->tips[0].lines.front(), L"正在执行转换操作中！");
  EXPECT_EQ(Store().GetCount(), 2u);
  script->Release();
  ASSERT_TRUE(twtest::PumpUntil([&] { return !Running() && StartText() == L"立即压缩"; }));
  // Once the run is over the row goes after the question.
  prompt->answer = 1;
  const std::size_t tips = prompt->tips.size();
  EXPECT_TRUE(page->OnRemoveItem(0));
  EXPECT_EQ(prompt->tips[tips].lines.front(), L"是否从列表中移除该文件？");
  EXPECT_EQ(Store().GetCount(), 1u);
  EXPECT_EQ(Store().GetAt(0).row.name, L"b.wav");
}

TEST_F(AudioPage, ARowButtonStartsAndCancelsItsOwnFile) {
  Open();
  script->hold = true;
  Load({Wav("a.wav"), Wav("b.wav")});
  // The row button starts only row 1; row 0 stays waiting.
  EXPECT_EQ(page->Adapter().OnStartCancelClicked(1), true);
  EXPECT_EQ(Store().GetAt(1).row.button, kCaButtonCancel);
  EXPECT_EQ(Store().GetAt(1).row.status, kCaStatusConverting);
  EXPECT_EQ(Store().GetAt(0).row.status, kCaStatusWaiting);
  ASSERT_TRUE(script->WaitEntered(1));
  // A second click cancels that file, the button returns to start, the row goes back to waiting,
  // and no tip is shown.
  EXPECT_TRUE(page->Adapter().OnStartCancelClicked(1));
  EXPECT_EQ(Store().GetAt(1).row.button, kCaButtonStart);
  ASSERT_TRUE(twtest::PumpUntil([&] { return !Running(); }));
  EXPECT_EQ(Store().GetAt(1).row.status, kCaStatusWaiting);
  EXPECT_TRUE(prompt->tips.empty());
}

TEST_F(AudioPage, FilesThatCannotBeReadAreRejectedByName) {
  Open();
  const std::string good = WavBytes(1.0);
  // 30 bytes stop inside the 44-byte header, before the fmt chunk is complete.
  twtest::WriteFile((work / "cut.wav").string(), good.substr(0, 30));
  std::string flipped = good;
  // Inverting the first 64 bytes breaks the RIFF and fmt markers while keeping the length.
  for (std::size_t i = 0; i < 64; ++i) flipped[i] = static_cast<char>(~flipped[i]);
  twtest::WriteFile((work / "flipped.wav").string(), flipped);
  // Opening a FIFO for reading blocks until a writer opens it, which is why the wait below is
  // bounded.
  ASSERT_EQ(::mkfifo((work / "pipe.wav").c_str(), 0600), 0);
  twtest::WriteFile((work / "notes.txt").string(), "text");
  const std::vector<std::wstring> paths{W(work / "cut.wav"), W(work / "flipped.wav"), W(work / "pipe.wav"),
                                        W(work / "notes.txt"), W(work / "gone.wav"), Wav("good.wav")};
  std::atomic<bool> done{false};
  std::thread loader([&] {
    page->LoadFiles(paths);
    done = true;
  });
  const bool finished = twtest::PumpUntil([&] { return done.load(); }, 60000);
  if (!finished) {
    // Unblock a reader stuck on the FIFO so the test can end.
    std::ofstream(work / "pipe.wav") << "x";
  }
  loader.join();
  ASSERT_TRUE(finished) << "loading hung";
  ASSERT_EQ(Store().GetCount(), 1u);
  EXPECT_EQ(Store().GetAt(0).row.name, L"good.wav");
  // Every path is counted as processed, rejected ones included.
  EXPECT_EQ(page->processedCount.load(), 6);
  ASSERT_TRUE(twtest::PumpUntil([&] { return page->reports.size() == 1; }));
  // Rejected files are named without their folders, in input order.
  EXPECT_EQ(page->reports[0].rejected,
            (std::vector<std::wstring>{L"cut.wav", L"flipped.wav", L"pipe.wav", L"notes.txt", L"gone.wav"}));
  EXPECT_EQ(page->reports[0].module, kAudioModule);
  // A listed file is not listed twice; the list still holds files, so the
  // report still names the audio module.
  Load({W(work / "good.wav")});
  EXPECT_EQ(Store().GetCount(), 1u);
  EXPECT_EQ(page->reports[1].rejected, std::vector<std::wstring>{L"good.wav"});
  EXPECT_EQ(page->reports[1].module, kAudioModule);
}

TEST_F(AudioPage, LeavingIsRefusedDuringARunAndClosingWaitsForIt) {
  Open();
  script->hold = true;
  script->partial = "partial";
  Load({Wav("a.wav"), Wav("b.wav")});
  Click(L"btn_start");
  ASSERT_TRUE(script->WaitEntered(1));
  EXPECT_FALSE(page->CanLeave(0, {}));
  ASSERT_EQ(prompt->tips.size(), 1u);
  EXPECT_EQ(prompt->tips[0].lines.front(), L"正在执行转换操作中！");
  // Closing stops the run and closes once the tasks have stopped.
  CaBllMain::GetInstance()->Working().type_compress_level = 2;
  EXPECT_FALSE(page->PrepareClose());
  ASSERT_TRUE(twtest::PumpUntil([&] { return page->IsCloseReady(); }));
  // Closing empties the list and leaves only the input WAVs.
  EXPECT_EQ(Store().GetCount(), 0u);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(work))
    if (entry.is_regular_file()) {
      EXPECT_EQ(entry.path().extension(), ".wav") << entry.path();
    }
  CaFileArgConvert saved;
  saved.SetFile(CaFileArgConvert::DefaultPath());
  saved.Load();
  EXPECT_EQ(saved.GetParams().type_compress_level, 2);
}

TEST_F(AudioPage, LeavingAfterARunAsksAndEmptiesTheList) {
  Open();
  Load({Wav("a.wav")});
  // Answer 2 declines, so the page stays and the list is kept.
  prompt->answer = 2;
  EXPECT_FALSE(page->CanLeave(0, {}));
  EXPECT_EQ(prompt->tips.back().lines.front(), L"返回首页将清除当前列表文件，请确认是否返回？");
  // The buttons every page's question has.
  EXPECT_EQ(prompt->tips.back().okText, L"确认");
  EXPECT_EQ(prompt->tips.back().cancelText, L"取消");
  EXPECT_EQ(Store().GetCount(), 1u);
  prompt->answer = 1;
  EXPECT_TRUE(page->CanLeave(0, {}));
  // Confirming clears the list and brings the empty page back.
  EXPECT_EQ(Store().GetCount(), 0u);
  EXPECT_TRUE(Find(L"btnDropfile")->IsVisible());
  EXPECT_TRUE(Find(L"winAudioRight")->IsDisabled());
}

// Thousands of files read on the loading thread: the UI thread keeps serving
// its loop, and the page's row timer redraws the growing list meanwhile.
TEST_F(AudioPage, ALargeAddLeavesTheUiThreadServingItsLoop) {
  Open();
  Wav("one.wav", 0.05);
  constexpr int kFiles = 3000;  // each is probed by the media engine: the count keeps the test short under sanitizers
  std::vector<std::wstring> paths;
  for (int i = 0; i < kFiles; ++i) {
    const std::filesystem::path p = work / ("n" + std::to_string(i) + ".wav");
    // Hard links give thousands of paths that share one 0.05 s file's data.
    std::filesystem::create_hard_link(work / "one.wav", p);
    paths.push_back(W(p));
  }
  std::atomic<bool> done{false};
  std::thread loader([&] {
    page->LoadFiles(std::move(paths));
    done = true;
  });
  int ticksWhileLoading = 0;
  auto* lv = host->FindChildByName2<SMCListViewEx>(L"lv_convert");
  auto next = std::chrono::steady_clock::now();
  // The callback ends the pump as soon as the loader is done and otherwise ticks at most once
  // every 100 ms.
  const bool served = twtest::PumpUntil([&] {
    if (done) return true;
    if (std::chrono::steady_clock::now() < next) return false;
    next = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    // The row timer's tick is delivered directly to the host window, not by a real timer.
    tw::SendMessage(host->GetHwnd(), tw::WM_TIMER, TIMER_AUDIO_ROWS, 0);
    host->UpdateLayout();
    // Ticks count only when the list already shows panels, that is, rows were drawn while loading
    // went on.
    if (lv->GetVisiblePanelCount() > 0) ++ticksWhileLoading;
    return false;
  }, 240000);
  loader.join();
  ASSERT_TRUE(served);
  EXPECT_GT(ticksWhileLoading, 3) << "the list was not redrawn while the files were read";
  ASSERT_TRUE(twtest::PumpUntil([&] { return page->reports.size() == 1; }));
  EXPECT_TRUE(page->reports[0].rejected.empty());
  EXPECT_EQ(Store().GetCount(), static_cast<std::size_t>(kFiles));
}

// A list of ten thousand rows costs a frame what a screen of rows costs:
// the view builds panels for the visible rows only.
TEST_F(AudioPage, TenThousandRowsBuildOnlyTheVisiblePanels) {
  Open();
  auto* lv = host->FindChildByName2<SMCListViewEx>(L"lv_convert");
  // Each call refills the store, refreshes and relayouts the page, snapshots it and returns how
  // many item panels the view has.
  auto panelsFor = [&](int rows) {
    Store().Clear();
    for (int i = 0; i < rows; ++i) {
      CaFileInfo record = CaFileInfo::FromPath(W(work / ("r" + std::to_string(i) + ".mp3")));
      record.row.sizeText = L"1 KB";
      Store().Add(record);
    }
    page->Refresh();
    page->NotifyRowsChanged();
    host->UpdateLayout();
    EXPECT_NE(twtest::Snapshot(*host), nullptr);
    return lv->GetPanelCount();
  };
  const int few = panelsFor(10);
  const int many = panelsFor(10000);
  // Ten rows build ten panels, while ten thousand may build at most ten more.
  EXPECT_EQ(few, 10);
  EXPECT_LE(many, few + 10);
  auto* header = host->FindChildByName2<tw::ui::SHeaderCtrl>(L"lv_audio_header");
  EXPECT_EQ(header->GetItem(0).text, L"   文件名称（10000）");
  EXPECT_EQ(lv->GetItemPanel(0)->FindChildByName(L"txt_item_fileName")->GetWindowText(), L"r0.mp3");
}

}  // namespace
