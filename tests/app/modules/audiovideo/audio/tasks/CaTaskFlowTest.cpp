// The audio tasks' flow with a scripted engine: reports, cancels, races,
// the no-gain rule, progress and what is left on disk.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "app/core/ui/UiBridge.h"
#include "app/modules/audiovideo/audio/CaBllMain.h"
#include "app/modules/audiovideo/audio/CaRunStats.h"
#include "app/modules/audiovideo/audio/data/CaFileStore.h"
#include "app/modules/audiovideo/audio/tasks/CaTaskCenter.h"
#include "app/modules/audiovideo/audio/tasks/CaTaskCompress.h"
#include "platform/base/PartFile.h"
#include "tests/app/modules/audiovideo/audio/AudioTestSupport.h"

using namespace tw::core;
using namespace tw::engine;
using namespace tw::modules::audiovideo;

using audiotest::FakeFactory;
using audiotest::Names;
using audiotest::Script;

namespace {

// Answers every question with OK and keeps what was asked.
class FakePrompt : public IUserPrompt {
 public:
  int ShowTip(const TipRequest& tip) override {
    tips.push_back(tip);
    return answer;
  }
  void ShowMessageBox(const std::wstring&, const std::wstring&) override {}
  std::vector<TipRequest> tips;
  int answer = 1;
};

using audiotest::FakePage;

class CaTaskFlowTest : public audiotest::AudioHome {
 protected:
  void SetUp() override {
    AudioHome::SetUp();
    prompt = std::make_shared<FakePrompt>();
    SetUserPrompt(prompt);
  }
  void TearDown() override {
    SetUserPrompt(nullptr);
    AudioHome::TearDown();
  }

  // A listed, already probed source of `bytes` bytes.
  CaFileInfo Source(const std::string& name, std::size_t bytes = 1000) {
    const auto path = music / name;
    Touch(path, std::string(bytes, 's'));
    CaFileInfo r = CaFileInfo::FromPath(W(path));
    r.infoRead = 1;
    r.media.fileSize = static_cast<int64_t>(bytes);
    r.media.bestAudio.bitRate = 128;
    r.media.bestAudio.sampleRate = 44100;
    r.media.bestAudio.channels = 2;
    return r;
  }
  CaConvertParams IntoOut(int format = kCaFormatKeepSource) { return Settings(format); }
  std::shared_ptr<CaTaskCompress> Task(CaFileStore& store, const CaFileInfo& r, std::shared_ptr<Script> script,
                                       const CaConvertParams& params) {
    auto task = std::make_shared<CaTaskCompress>(std::make_unique<audiotest::FakeConverter>(std::move(script)));
    task->store = &store;
    task->fileKey = r.media.path;
    task->settings = params;
    task->window = recorder.window;
    return task;
  }

  audiotest::Recorder recorder;
  std::shared_ptr<FakePrompt> prompt;
};

// Cancel and Run race from two threads: whatever wins, the page hears of the
// task exactly once, and a cancelled task leaves no file.
TEST_F(CaTaskFlowTest, CancelRacingRunReportsDoneExactlyOnce) {
  CaFileStore store;
  const CaFileInfo r = Source("a.mp3");
  store.Add(r);
  auto script = std::make_shared<Script>();
  script->output = "x";
  constexpr int kRounds = 200;
  for (int i = 0; i < kRounds; ++i) {
    auto task = Task(store, r, script, IntoOut());
    std::atomic<int> ready{0};
    std::thread runner([&] {
      ready.fetch_add(1);
      while (ready.load() < 2) {
      }
      task->Run();
    });
    ready.fetch_add(1);
    while (ready.load() < 2) {
    }
    task->Cancel();
    runner.join();
    recorder.Drain();
    ASSERT_EQ(recorder.done.size(), static_cast<std::size_t>(i + 1)) << "round " << i;
    const CaTaskNotify& done = recorder.done.back();
    if (done.cancelled) {
      EXPECT_TRUE(done.outputPath.empty());
    } else {
      ASSERT_EQ(done.result, 0);
      std::filesystem::remove(tw::WideToUtf8Lossy(done.outputPath));
    }
    ASSERT_TRUE(Names(out).empty()) << "round " << i;
  }
}

TEST_F(CaTaskFlowTest, CancelBeforeRunReportsOnceAndConvertsNothing) {
  CaFileStore store;
  const CaFileInfo r = Source("a.mp3");
  store.Add(r);
  auto script = std::make_shared<Script>();
  auto task = Task(store, r, script, IntoOut());
  task->Cancel();
  task->Run();
  task->Cancel();
  recorder.Drain();
  ASSERT_EQ(recorder.done.size(), 1u);
  EXPECT_EQ(recorder.done[0].cancelled, 1);
  EXPECT_EQ(recorder.done[0].result, 0);
  EXPECT_EQ(recorder.done[0].outputPath, L"");
  EXPECT_TRUE(recorder.started.empty());
  EXPECT_EQ(script->converts, 0);
}

// A stop while the engine writes leaves neither the part nor the reserved name.
TEST_F(CaTaskFlowTest, StopMidRunLeavesNoOutputAndNoReservedName) {
  CaFileStore store;
  const CaFileInfo r = Source("a.mp3");
  store.Add(r);
  auto script = std::make_shared<Script>();
  script->hold = true;
  script->partial = "half an mp3";
  auto task = Task(store, r, script, IntoOut());
  std::thread runner([&] { task->Run(); });
  ASSERT_TRUE(script->WaitEntered(1));
  // Only the part file that holds the name stands there while the engine writes.
  const std::vector<std::string> writing = Names(out);
  ASSERT_EQ(writing.size(), 1u);
  EXPECT_TRUE(tw::IsPartFileName(writing[0])) << writing[0];
  task->Cancel();
  runner.join();
  recorder.Drain();
  ASSERT_EQ(recorder.done.size(), 1u);
  EXPECT_EQ(recorder.done[0].cancelled, 1);
  EXPECT_NE(recorder.done[0].result, 0);
  EXPECT_EQ(recorder.done[0].outputPath, L"");
  EXPECT_TRUE(Names(out).empty());
  EXPECT_EQ(recorder.started.size(), 1u);
}

// An engine failure is reported with the engine's code and text and leaves
// no file, whatever the engine wrote: the no-gain rule is for successes.
TEST_F(CaTaskFlowTest, EngineFailureLeavesNothingAndSkipsTheNoGainRule) {
  for (const std::string& written : {std::string(), std::string(5000, 'o')}) {
    CaFileStore store;
    const CaFileInfo r = Source("a.mp3");
    store.Add(r);
    auto script = std::make_shared<Script>();
    script->result = -5;
    script->output = written;
    Task(store, r, script, IntoOut())->Run();
    recorder.Drain();
    ASSERT_FALSE(recorder.done.empty());
    const CaTaskNotify& done = recorder.done.back();
    EXPECT_EQ(done.result, -5);
    EXPECT_EQ(done.message, L"engine says no");
    EXPECT_EQ(done.outputPath, L"");
    EXPECT_TRUE(Names(out).empty()) << written.size();
    EXPECT_EQ(std::filesystem::file_size(music / "a.mp3"), 1000u);
  }
}

TEST_F(CaTaskFlowTest, TheNoGainRuleKeepsACopyInTheSameFormatOnly) {
  struct Case {
    int format;
    std::size_t written;
    int result;
    std::string file;       // what stays in the output folder
    std::size_t size;       // its size
  } cases[] = {
      {kCaFormatKeepSource, 5000, 0, "a.mp3", 1000},               // larger, same format: the source's copy
      {kCaFormatWav, 5000, -1, "", 0},                             // larger, other format: no room to compress
      {kCaFormatKeepSource, 1000, 0, "a.mp3", 1000},               // as large: kept
      {kCaFormatKeepSource, 10, 0, "a.mp3", 10},                   // smaller: kept
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    CaFileStore store;
    const CaFileInfo r = Source("a.mp3");
    store.Add(r);
    auto script = std::make_shared<Script>();
    script->output = std::string(c.written, 'o');
    Task(store, r, script, IntoOut(c.format))->Run();
    recorder.Drain();
    ASSERT_FALSE(recorder.done.empty());
    const CaTaskNotify& done = recorder.done.back();
    EXPECT_EQ(done.result, c.result) << c.format << "/" << c.written;
    if (c.file.empty()) {
      EXPECT_EQ(done.message, L"文件已无压缩空间");
      EXPECT_TRUE(Names(out).empty());
      continue;
    }
    EXPECT_EQ(Names(out), std::vector<std::string>{c.file});
    EXPECT_EQ(std::filesystem::file_size(out / c.file), c.size) << c.format << "/" << c.written;
    EXPECT_EQ(done.outputPath, W(out / c.file));
  }
}

// When the source cannot be copied over a larger output, the run fails
// instead of passing a larger file off as the result.
TEST_F(CaTaskFlowTest, AFailedNoGainCopyIsReportedAsAFailure) {
  CaFileStore store;
  const CaFileInfo r = Source("a.m4a");
  store.Add(r);
  auto script = std::make_shared<Script>();
  script->output = std::string(5000, 'o');
  script->deleteBeforeReturn = (music / "a.m4a").string();
  Task(store, r, script, IntoOut())->Run();
  recorder.Drain();
  ASSERT_EQ(recorder.done.size(), 1u);
  EXPECT_NE(recorder.done[0].result, 0);
  EXPECT_FALSE(recorder.done[0].message.empty());
  EXPECT_TRUE(Names(out).empty());
}

// The compression task reads a source that needs a WAV copy again; when that
// fails, the file's row stays and reports the failure.
TEST_F(CaTaskFlowTest, AnUnreadableSourceKeepsItsRowForTheReport) {
  CaFileStore store;
  CaFileInfo r = Source("broken.ape");
  r.hasTempWav = 1;
  r.tempWavPath = W(root / "data" / "1.wav");
  Touch(root / "data" / "1.wav");
  store.Add(r);
  auto script = std::make_shared<Script>();
  Task(store, r, script, IntoOut())->Run();
  recorder.Drain();
  ASSERT_EQ(recorder.done.size(), 1u);
  EXPECT_EQ(recorder.done[0].result, kCaTaskFailed);
  EXPECT_FALSE(recorder.done[0].message.empty());
  EXPECT_EQ(store.IndexOf(r.media.path), 0);
  EXPECT_EQ(script->converts, 0);
  EXPECT_FALSE(std::filesystem::exists(root / "data" / "1.wav"));
  EXPECT_TRUE(Names(out).empty());
}

TEST_F(CaTaskFlowTest, ProgressWithoutATotalIsIgnoredAndFractionsStayWithinTheWhole) {
  CaBllMain bll(W(root / "convert_params.ini"));
  const CaFileInfo r = Source("a.mp3");
  bll.Files().Add(r);
  const std::wstring key = r.media.path;
  struct Case {
    int64_t done, total;
    double expected;
  } cases[] = {{5, 0, 0.0}, {1, -4, 0.0}, {50, 100, 0.5}, {7, 0, 0.5}, {150, 100, 1.0}, {-5, 100, 0.0}};
  for (const Case& c : cases) {
    EXPECT_TRUE(bll.OnProgress(key, c.done, c.total));
    EXPECT_EQ(bll.Files().GetByKey(key).row.progress, c.expected) << c.done << "/" << c.total;
  }
  // Past the whole by a rounding slip is written; past it by more is not.
  EXPECT_TRUE(bll.TaskCenter().UpdateProgressByName(key, 0.5));
  EXPECT_TRUE(bll.TaskCenter().UpdateProgressByName(key, 1.004));
  EXPECT_FALSE(bll.TaskCenter().UpdateProgressByName(key, 1.02));
  EXPECT_EQ(bll.Files().GetByKey(key).row.progress, 1.004);
}

// A row without a path is reset with the others but skipped; the rows after
// it still run.
TEST_F(CaTaskFlowTest, StartAllSkipsRowsWithoutAPath) {
  CaTaskCenter center;
  auto script = std::make_shared<Script>();
  script->output = "x";
  center.SetConverterFactory(FakeFactory(script));
  center.Files().Add(Source("a.mp3"));
  CaFileInfo empty;
  empty.row.key = L"ghost";
  center.Files().Add(empty);
  center.Files().Add(Source("c.mp3"));
  center.SetParams(IntoOut());
  center.StartAll(recorder.window);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(center.Files().GetAt(i).row.status, kCaStatusConverting) << i;
    EXPECT_EQ(center.Files().GetAt(i).row.button, kCaButtonCancel) << i;
  }
  ASSERT_TRUE(recorder.WaitDone(2));
  ASSERT_TRUE(twtest::PumpUntil([&] { return !center.IsBusy(true) && !recorder.drained.empty(); }));
  recorder.Drain();
  std::vector<std::wstring> keys;
  for (const auto& d : recorder.done) keys.push_back(d.file);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::wstring>{W(music / "a.mp3"), W(music / "c.mp3")}));
  EXPECT_EQ(Names(out), (std::vector<std::string>{"a.mp3", "c.mp3"}));
}

// Stopping a whole run while most files still wait: every file is reported
// once, the waiting ones as cancelled, and nothing is left behind.
TEST_F(CaTaskFlowTest, StoppingAWholeRunReportsEveryFileOnce) {
  CaTaskCenter center;
  auto script = std::make_shared<Script>();
  script->hold = true;
  script->partial = "part";
  center.SetConverterFactory(FakeFactory(script));
  constexpr int kFiles = 20;
  for (int i = 0; i < kFiles; ++i) center.Files().Add(Source("f" + std::to_string(i) + ".mp3"));
  center.SetParams(IntoOut());
  center.StartAll(recorder.window);
  ASSERT_TRUE(script->WaitEntered(1));
  center.CancelAll();
  ASSERT_TRUE(recorder.WaitDone(kFiles));
  ASSERT_TRUE(twtest::PumpUntil([&] { return !center.IsBusy(true); }));
  recorder.Drain();
  std::map<std::wstring, int> reports;
  for (const auto& d : recorder.done) {
    ++reports[d.file];
    EXPECT_EQ(d.cancelled, 1);
  }
  EXPECT_EQ(reports.size(), static_cast<std::size_t>(kFiles));
  for (const auto& [file, count] : reports) EXPECT_EQ(count, 1) << tw::WideToUtf8Lossy(file);
  EXPECT_TRUE(Names(out).empty());
}

// The queues' workers report progress into the store while the task center
// goes away: they are stopped and joined before the store is.
TEST_F(CaTaskFlowTest, DestroyingTheCenterJoinsRunningWorkersFirst) {
  class Sink : public IProgressHandler {
   public:
    explicit Sink(CaTaskCenter*& center) : center_(center) {}
    bool OnReadProgress(const std::wstring&, int64_t, int64_t) override { return true; }
    bool OnProgress(const std::wstring&, int64_t, int64_t) override {
      center_->UpdateProgressByName(L"any", 0.5);
      return true;
    }
    void OnMergeStep(int, int) override {}

   private:
    CaTaskCenter*& center_;
  };
  CaTaskCenter* center = new CaTaskCenter;
  Sink sink(center);
  auto script = std::make_shared<Script>();
  script->hold = true;
  script->progressWhileHeld = true;
  script->partial = "part";
  center->SetConverterFactory(FakeFactory(script));
  center->SetProgressSink(&sink);
  for (const char* name : {"a.mp3", "b.mp3"}) center->Files().Add(Source(name));
  center->SetParams(IntoOut());
  center->StartAll(recorder.window);
  ASSERT_TRUE(script->WaitEntered(std::min(2, CaTaskCenter::DefaultWorkerCount())));
  delete center;
  recorder.Drain();
  EXPECT_EQ(recorder.done.size(), 2u);
  for (const auto& d : recorder.done) EXPECT_EQ(d.cancelled, 1);
  EXPECT_TRUE(Names(out).empty());
}

// The business object stops its workers before it goes; the store is then
// cleared and the settings saved.
TEST_F(CaTaskFlowTest, DestroyingTheBusinessObjectWithRunningWorkers) {
  auto script = std::make_shared<Script>();
  script->hold = true;
  script->progressWhileHeld = true;
  {
    CaBllMain bll(W(root / "convert_params.ini"));
    bll.TaskCenter().SetConverterFactory(FakeFactory(script));
    bll.Files().Add(Source("a.mp3"));
    bll.Working() = IntoOut();
    bll.TaskCenter().SetParams(bll.Working());
    bll.TaskCenter().StartAll(recorder.window);
    ASSERT_TRUE(script->WaitEntered(1));
  }
  recorder.Drain();
  ASSERT_EQ(recorder.done.size(), 1u);
  EXPECT_EQ(recorder.done[0].cancelled, 1);
  EXPECT_TRUE(Names(out).empty());
  EXPECT_TRUE(std::filesystem::exists(root / "convert_params.ini"));
}

// A row whose file is being converted cannot be removed on its own; clearing
// the list during a single-row run stops it and leaves nothing behind.
TEST_F(CaTaskFlowTest, RemovingARunningRow) {
  auto script = std::make_shared<Script>();
  script->hold = true;
  script->partial = "part";
  CaBllMain bll(W(root / "convert_params.ini"));
  bll.TaskCenter().SetConverterFactory(FakeFactory(script));
  bll.Files().Add(Source("a.mp3"));
  bll.Files().Add(Source("b.mp3"));
  bll.TaskCenter().CreateCompressTask(bll.Files().GetAt(0), IntoOut(), recorder.window);
  bll.AddState(kCaStateRunning);
  ASSERT_TRUE(script->WaitEntered(1));

  EXPECT_FALSE(bll.RemoveOne(0));
  ASSERT_EQ(prompt->tips.size(), 1u);
  EXPECT_EQ(prompt->tips[0].lines.at(0), L"正在执行转换操作中！");
  EXPECT_EQ(prompt->tips[0].cancelText, L"取消");
  EXPECT_EQ(bll.Files().GetCount(), 2u);

  EXPECT_TRUE(bll.RemoveOne(1));  // the idle row goes after the question
  EXPECT_EQ(bll.Files().GetCount(), 1u);

  EXPECT_TRUE(bll.RemoveAll());
  EXPECT_EQ(bll.Files().GetCount(), 0u);
  ASSERT_TRUE(recorder.WaitDone(1));
  ASSERT_TRUE(twtest::PumpUntil([&] { return !bll.TaskCenter().IsBusy(true); }));
  EXPECT_EQ(recorder.done[0].cancelled, 1);
  EXPECT_TRUE(Names(out).empty());
}

TEST_F(CaTaskFlowTest, ListCommandsRefuseWhileBusyAndAskFirst) {
  CaBllMain bll(W(root / "convert_params.ini"));
  EXPECT_TRUE(bll.RemoveAll());  // empty: no question
  EXPECT_TRUE(prompt->tips.empty());
  EXPECT_TRUE(bll.ConfirmBackHome());
  EXPECT_TRUE(prompt->tips.empty());
  bll.Files().Add(Source("a.mp3"));
  prompt->answer = 2;
  EXPECT_FALSE(bll.RemoveOne(0));
  EXPECT_FALSE(bll.ConfirmBackHome());
  EXPECT_TRUE(bll.RemoveAll());
  EXPECT_EQ(bll.Files().GetCount(), 1u);
  bll.AddState(kCaStateRunning | kCaStateWholeList);
  const std::size_t asked = prompt->tips.size();
  EXPECT_FALSE(bll.CheckIdle());
  EXPECT_FALSE(bll.RemoveAll());
  EXPECT_FALSE(bll.ConfirmBackHome());
  EXPECT_EQ(prompt->tips.size(), asked + 3);
  EXPECT_EQ(bll.Files().GetCount(), 1u);
  bll.RemoveState(kCaStateRunning | kCaStateWholeList);
  prompt->answer = 1;
  EXPECT_TRUE(bll.StopAll());
  EXPECT_EQ(bll.Files().GetCount(), 0u);
}

// The summary follows the counts: nothing shown when nothing finished, and
// a file that failed before it started still counts.
TEST(CaRunStats, TheSummaryFollowsTheCounts) {
  struct Case {
    int succeeded, failed, cancelled;
    CaSummaryKind kind;
    int type;
    std::wstring line;
  } cases[] = {
      {0, 0, 0, CaSummaryKind::None, -1, L""},
      {0, 0, 3, CaSummaryKind::None, -1, L""},
      {0, 1, 1, CaSummaryKind::None, -1, L""},
      {0, 3, 0, CaSummaryKind::Failure, 1, L"压缩失败: 共3个文件"},
      {3, 0, 0, CaSummaryKind::Success, 0, L""},
      {2, 0, 1, CaSummaryKind::Success, 0, L""},
      {2, 1, 1, CaSummaryKind::Partial, 3, L"成功2个文件，失败1个文件，用户取消1个文件"},
      {2, 1, 0, CaSummaryKind::Partial, 3, L"成功2个文件，失败1个文件"},
  };
  for (const Case& c : cases) {
    CaRunStats stats;
    for (int i = 0; i < c.succeeded; ++i) stats.CountDone(CaTaskNotify{L"s", L"o", 0, 0, L""});
    for (int i = 0; i < c.failed; ++i) stats.CountDone(CaTaskNotify{L"f", L"", 0, -1, L"no"});
    for (int i = 0; i < c.cancelled; ++i) stats.CountDone(CaTaskNotify{L"c", L"", 1, -5, L""});
    const CaRunSummary s = MakeRunSummary(stats);
    EXPECT_EQ(s.kind, c.kind) << c.succeeded << c.failed << c.cancelled;
    EXPECT_EQ(s.type, c.type);
    EXPECT_EQ(s.line1, c.line);
  }
  CaRunStats stats;
  stats.CountStarted(L"/m/a.wav");
  stats.CountStarted(L"/m/b.wav");
  stats.CountStarted(L"/m/noext");
  EXPECT_EQ(stats.started, 3);
  EXPECT_EQ(stats.startedByExt, (std::map<std::wstring, int>{{L"wav", 2}}));
}

// Counted from a real run of the task flow: the reports alone decide.
TEST_F(CaTaskFlowTest, ARunsReportsMakeItsSummary) {
  CaTaskCenter center;
  auto script = std::make_shared<Script>();
  script->output = "x";
  center.SetConverterFactory(FakeFactory(script));
  center.Files().Add(Source("a.mp3"));
  center.Files().Add(Source("b.mp3"));
  CaFileInfo vanished = Source("c.mp3");
  center.Files().Add(vanished);
  std::filesystem::remove(music / "c.mp3");
  center.SetParams(IntoOut());
  center.StartAll(recorder.window);
  ASSERT_TRUE(recorder.WaitDone(3));
  CaRunStats stats;
  for (const auto& s : recorder.started) stats.CountStarted(s.file);
  for (const auto& d : recorder.done) stats.CountDone(d);
  EXPECT_EQ(stats.succeeded, 2);
  EXPECT_EQ(stats.failed, 1);
  const CaRunSummary summary = MakeRunSummary(stats);
  EXPECT_EQ(summary.kind, CaSummaryKind::Partial);
  EXPECT_EQ(summary.line1, L"成功2个文件，失败1个文件");
  for (const auto& d : recorder.done) {
    if (d.file == W(music / "c.mp3")) {
      EXPECT_EQ(d.message, L"源文件不存在");
    }
  }
}

// Removing a row selects its successor, or the new last row; the last
// removal selects none and shows the empty list.
TEST_F(CaTaskFlowTest, RemovingRowsMovesTheSelection) {
  CaBllMain bll(W(root / "convert_params.ini"));
  FakePage page(recorder.window);
  bll.SetPage(&page);
  for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) bll.Files().Add(Source(name));
  EXPECT_TRUE(bll.RemoveOne(2));
  EXPECT_TRUE(bll.RemoveOne(0));
  EXPECT_TRUE(bll.RemoveOne(0));
  EXPECT_EQ(page.selected, (std::vector<int>{1, 0, -1}));
  EXPECT_EQ(page.emptyShown, std::vector<bool>{true});
  EXPECT_EQ(page.notified, 3);
  EXPECT_FALSE(bll.RemoveOne(0));  // nothing left to remove
}

// Closing while files convert: the close waits, the mask shows and the
// closing bit stays; the tasks are stopping.
TEST_F(CaTaskFlowTest, ClosingDuringARunWaitsForTheTasks) {
  std::vector<tw::UINT> heard;
  tw::HWND main = tw::CreateMessageWindow(L"AudioMain", L"", [&](tw::HWND, tw::UINT m, tw::WPARAM w, tw::LPARAM) -> tw::LRESULT {
    heard.push_back(m);
    if (m == UM_AUDIO_FILE_STARTED || m == UM_AUDIO_FILE_DONE) tw::modules::audiovideo::TakeTaskNotify(w);
    return 0;
  });
  auto script = std::make_shared<Script>();
  script->hold = true;
  {
    CaBllMain bll(W(root / "convert_params.ini"));
    FakePage page(main);
    bll.SetPage(&page);
    bll.TaskCenter().SetConverterFactory(FakeFactory(script));
    bll.Files().Add(Source("a.mp3"));
    bll.TaskCenter().SetParams(IntoOut());
    bll.TaskCenter().StartAll(main);
    ASSERT_TRUE(script->WaitEntered(1));
    EXPECT_FALSE(bll.StopAll());
    EXPECT_TRUE(bll.HasState(kCaStateClosing));
    ASSERT_TRUE(twtest::PumpUntil([&] { return !bll.TaskCenter().IsBusy(true); }));
    tw::PumpPendingMessages();
    EXPECT_NE(std::find(heard.begin(), heard.end(), UM_SHOW_MODAL_MASK), heard.end());
    EXPECT_NE(std::find(heard.begin(), heard.end(), UM_AUDIO_FILE_DONE), heard.end());
    EXPECT_TRUE(bll.StopAll());  // nothing runs any more: the list goes
    EXPECT_EQ(bll.Files().GetCount(), 0u);
    bll.SetPage(nullptr);
  }
  tw::PumpPendingMessages();
  tw::DestroyWindow(main);
  EXPECT_TRUE(Names(out).empty());
}

// A drop hands every file below the dropped folders to the main window,
// also when there is none.
TEST_F(CaTaskFlowTest, DroppedFoldersReachTheMainWindowExpanded) {
  std::vector<std::vector<std::wstring>> lists;
  std::vector<tw::LPARAM> modules;
  tw::HWND main = tw::CreateMessageWindow(L"AudioMain", L"", [&](tw::HWND, tw::UINT m, tw::WPARAM w, tw::LPARAM l) -> tw::LRESULT {
    if (m == UM_OPEN_FILES) {
      std::unique_ptr<std::vector<std::wstring>> list(reinterpret_cast<std::vector<std::wstring>*>(w));
      lists.push_back(*list);
      modules.push_back(l);
    }
    return 0;
  });
  CaBllMain bll(W(root / "convert_params.ini"));
  FakePage page(main);
  bll.SetPage(&page);
  std::filesystem::create_directories(music / "deep" / "deeper");
  Touch(music / "deep" / "deeper" / "x.wav");
  Touch(music / "y.mp3");
  std::filesystem::create_directories(root / "empty");
  EXPECT_TRUE(bll.OnDropFiles({W(music)}));
  EXPECT_TRUE(bll.OnDropFiles({W(root / "empty")}));
  tw::PumpPendingMessages();
  ASSERT_EQ(lists.size(), 2u);
  std::vector<std::wstring> first = lists[0];
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, (std::vector<std::wstring>{W(music / "deep" / "deeper" / "x.wav"), W(music / "y.mp3")}));
  EXPECT_TRUE(lists[1].empty());
  EXPECT_EQ(modules, (std::vector<tw::LPARAM>{3, 3}));
  bll.SetPage(nullptr);
  tw::DestroyWindow(main);
}

}  // namespace
