// GIF missions through the controller and its mission manager, with the
// real optimiser, on GIFs the tests write; outputs are read back with giflib.
#include "app/modules/imagegif/gif/CGGifCompressMission.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "app/core/settings/GlobalSetting.h"
#include "app/core/text/FailCause.h"
#include "app/modules/imagegif/gif/CGGifCompressControler.h"
#include "platform/base/TextCodec.h"
#include "tests/app/modules/imagegif/gif/GifSamples.h"
#include "tests/app/ui/missions/MissionMailbox.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

using namespace tw::core;
using namespace tw::modules::imagegif;
using namespace tw::ui;

namespace {

using twtest::GifSample;

// Runs GIF missions through a real controller whose posts are collected in a mailbox; each test
// has its own temporary home with a work folder and a settings file.
class GifMission : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    work = root / "work";
    std::filesystem::create_directories(work);
    // The controller reports by posting messages; the lambda forwards each one to the mailbox that
    // Posts waits on.
    controller = std::make_unique<CGGifCompressControler>(
        [this](tw::UINT m, tw::WPARAM w, tw::LPARAM l) { mailbox.Deliver(m, w, l); }, W(root / "gif.ini"));
  }
  void TearDown() override {
    // The controller goes first, while the home it writes into still exists; the subfolder flag is
    // global, so it is put back for later tests.
    controller.reset();
    GlobalSetting::Instance().doneCreatDir = false;
    TempHome::TearDown();
  }

  // A listed item as the analysis leaves it, in `folder` or else in work.
  InfoItemPtr Item(const std::string& name, const GifSample& s, const std::string& bytes = {},
                   const std::filesystem::path& folder = {}) {
    // Writes either the generated sample or the given bytes, then fills in what analysis would
    // set, under the item's mutex because missions read these fields from other threads.
    const auto path = (folder.empty() ? work : folder) / name;
    twtest::WriteFile(path.string(), bytes.empty() ? twtest::MakeGifSample(s) : bytes);
    auto item = std::make_shared<CPInfoItem>(W(path));
    std::lock_guard lock(item->mutex);
    item->width = s.width;
    item->height = s.height;
    item->frameCount = s.frames;
    item->analysed = true;
    return item;
  }

  std::vector<twtest::MissionPost> Run(const std::vector<InfoItemPtr>& items) {
    controller->StartAll(items);
    return Posts();
  }
  // The posts of the run that ended last.
  std::vector<twtest::MissionPost> Posts() {
    // WaitAllDone returns every post since the fixture began, so the run counter says which run to
    // wait for and seen trims the posts of earlier runs.
    auto all = mailbox.WaitAllDone(++runs);
    std::vector<twtest::MissionPost> latest(all.begin() + static_cast<long>(seen), all.end());
    seen = all.size();
    return latest;
  }

  // Reads the output path under the item lock and converts it to UTF-8, replacing what does not
  // convert.
  static std::string Output(const InfoItemPtr& item) {
    std::lock_guard lock(item->mutex);
    return tw::WideToUtf8Lossy(item->outputPath);
  }
  static std::wstring ErrorText(const InfoItemPtr& item) {
    std::lock_guard lock(item->mutex);
    return item->errorText;
  }

  std::filesystem::path work;
  twtest::MissionMailbox mailbox;
  size_t runs = 0;
  size_t seen = 0;
  std::unique_ptr<CGGifCompressControler> controller;
};

TEST_F(GifMission, OptionSetsShowInTheOutputsScreenAndFrames) {
  // Each case gives level and ratio, the source sample, the expected output size and bounds on the
  // global colour count. The size is the source scaled by the ratio in percent: 300x200 at 50
  // gives 150x100, and 100x100 at 33 gives 33x33.
  struct Case {
    int level, ratio;
    GifSample source;
    int width, height, maxColors, minColors;
  } cases[] = {
      // Ratio 100 keeps the source's 256 colours unless the level reduces them.
      {0, 100, {64, 48, 7, 4, false}, 64, 48, 32, 2},
      {1, 100, {64, 48, 7, 4, false}, 64, 48, 64, 33},
      {2, 100, {64, 48, 7, 4, false}, 64, 48, 128, 65},
      {3, 100, {64, 48, 7, 4, false}, 64, 48, 256, 129},
      {2, 100, {64, 48, 6, 1, false}, 64, 48, 64, 33},
      // Table of 32 entries: no colour option even at the strongest level.
      {0, 100, {64, 48, 4, 3, false}, 64, 48, 32, 17},
      {1, 50, {300, 200, 7, 2, false}, 150, 100, 64, 2},
      {3, 33, {100, 100, 7, 1, false}, 33, 33, 256, 2},
      {1, 50, {1, 1, 0, 1, false}, 1, 1, 256, 1},
      {3, 50, {64, 48, 7, 3, true}, 32, 24, 256, 2},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    // Level and ratio go into the controller's shared settings before each run, so every case runs
    // with its own pair.
    controller->Settings().compresslevel = c.level;
    controller->Settings().pixratio = c.ratio;
    auto item = Item("case" + std::to_string(n++) + ".gif", c.source);
    const auto posts = Run({item});
    // The first post carries the mission's outcome; on failure the item's error text is printed.
    ASSERT_EQ(posts.front().w, kMissionSucceeded) << tw::WideToUtf8Lossy(ErrorText(item));
    EXPECT_EQ(item->result.load(), 1);
    // Result 1 with runState 2 is how a finished, successful mission leaves its item.
    EXPECT_EQ(item->runState.load(), 2);
    const auto facts = twtest::ReadGifFacts(Output(item));
    ASSERT_TRUE(facts.readable);
    EXPECT_EQ(facts.width, c.width);
    EXPECT_EQ(facts.height, c.height);
    EXPECT_EQ(facts.frames, c.source.frames);
    // Colours are checked as a range because the optimiser may use fewer than the level allows,
    // for example at most 32 at level 0.
    EXPECT_LE(facts.globalColors, c.maxColors);
    EXPECT_GE(facts.globalColors, c.minColors);
    if (c.source.transparent) {
      EXPECT_TRUE(facts.anyTransparent);
    }
  }
}

TEST_F(GifMission, OutputGoesNextToTheSourceUnderAFreeNameOrIntoTheSubfolder) {
  controller->Settings().pixratio = 50;
  auto item = Item("a.gif", {64, 48, 7, 2, false});
  Run({item});
  // Without the subfolder flag, the output goes beside the source under the first free suffixed
  // name, a_1.gif.
  EXPECT_EQ(Output(item), (work / "a_1.gif").string());
  EXPECT_TRUE(twtest::ReadGifFacts(Output(item)).readable);

  GlobalSetting::Instance().doneCreatDir = true;
  Run({item});
  // With the flag set, the same item is written into the subfolder under its own name.
  EXPECT_EQ(Output(item), (work / "TollwickZip/a.gif").string());
  EXPECT_TRUE(twtest::ReadGifFacts(Output(item)).readable);
}

TEST_F(GifMission, UnreadableGifsFailAndLeaveNoOutput) {
  // A well-formed sample is cut to make the unreadable cases: half of it, its first 13 bytes, or
  // plain text.
  const std::string whole = twtest::MakeGifSample({64, 48, 7, 5, false});
  struct Case {
    std::string name, bytes;
  } cases[] = {
      {"truncated.gif", whole.substr(0, whole.size() / 2)},
      {"header-only.gif", whole.substr(0, 13)},
      {"text.gif", std::string(4000, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto item = Item(c.name, {64, 48, 7, 5, false}, c.bytes);
    const auto posts = Run({item});
    EXPECT_EQ(posts.front().w, kMissionFailed);
    EXPECT_EQ(item->result.load(), 2);
    EXPECT_EQ(ErrorText(item), L"GIF压缩内部错误");
    EXPECT_EQ(Output(item), "");
    // Only the source remains in the work folder, so a failed run leaves no output behind.
    EXPECT_EQ(twtest::ListDir(work.string()), (std::vector<std::string>{c.name}));
    // Each source is removed so that the next case's folder check sees only its own file.
    std::filesystem::remove(work / c.name);
  }
}

TEST_F(GifMission, AVanishedSourceOrANameWithoutATextFormFails) {
  auto vanished = Item("gone.gif", {16, 16, 7, 1, false});
  std::filesystem::remove(work / "gone.gif");
  // \xD800 is a lone surrogate, which has no UTF-8 form, so this path cannot become a file name.
  auto unnamed = std::make_shared<CPInfoItem>(W(work) + L"/bad\xD800name.gif");
  {
    std::lock_guard lock(unnamed->mutex);
    unnamed->width = unnamed->height = 16;
    unnamed->analysed = true;
  }
  const auto posts = Run({vanished, unnamed});
  // Each failed mission posts once, and the run adds one more post.
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts[0].w, kMissionFailed);
  EXPECT_EQ(posts[1].w, kMissionFailed);
  EXPECT_EQ(vanished->result.load(), 2);
  EXPECT_EQ(unnamed->result.load(), 2);
  EXPECT_TRUE(twtest::ListDir(work.string()).empty());
}

TEST_F(GifMission, NoGainKeepsTheSourcesBytes) {
  controller->Settings().compresslevel = 3;
  controller->Settings().pixratio = 100;
  // A one-pixel, one-colour GIF: nothing to take away.
  const std::string bytes = twtest::MakeGifSample({1, 1, 0, 1, false});
  auto item = Item("tiny.gif", {1, 1, 0, 1, false}, bytes);
  const auto posts = Run({item});
  EXPECT_EQ(posts.front().w, kMissionSucceeded);
  EXPECT_EQ(item->result.load(), 1);
  EXPECT_EQ(item->progress.load(), 100);
  // When optimising gains nothing, the output holds exactly the source bytes.
  EXPECT_EQ(twtest::ReadFile(Output(item)), bytes);
}

TEST_F(GifMission, AnUnusableOutputFolderFails) {
  // outputType 1 writes into outdir, here a folder under a plain file, which cannot be created.
  controller->Settings().outputType = 1;
  Touch(root / "file");
  controller->Settings().outdir = W(root / "file/sub") + L"/";
  auto item = Item("a.gif", {16, 16, 7, 1, false});
  const auto posts = Run({item});
  EXPECT_EQ(posts.front().w, kMissionFailed);
  EXPECT_EQ(item->result.load(), 2);
  std::lock_guard lock(item->mutex);
  // Code -3 with the output-path error text marks this failure, unlike the internal error of an
  // unreadable GIF.
  EXPECT_EQ(item->code, -3);
  EXPECT_EQ(item->errorText, L"输出路径错误");
}

// The output beside its source on a nearly full disk: the optimiser ends
// without error after a write that stopped short, or that wrote nothing at
// all; the row fails for want of room and nothing is left in the output
// folder.
TEST_F(GifMission, AFullDiskFailsTheRowForWantOfRoomAndLeavesNothing) {
  controller->Settings().outputType = 0;
  GlobalSetting::Instance().doneCreatDir = true;
  const GifSample sample{200, 150, 7, 40, false};
  const std::string bytes = twtest::MakeGifSample(sample);
  // Two cases, each on its own 2 MiB disk: one with 45 KiB left, which a write can only partly
  // use, and one with no room at all.
  for (const std::uint64_t room : {std::uint64_t{45} << 10, std::uint64_t{0}}) {
    SCOPED_TRACE(room);
    const auto disk = work / ("disk" + std::to_string(room));
    std::filesystem::create_directories(disk);
    twtest::FullDisk full(disk.string(), 2 << 20);
    // Mounting a small disk may need rights the process lacks, so the test is skipped rather than
    // failed.
    if (!full.Mounted()) GTEST_SKIP() << full.Error();
    auto item = Item("anim.gif", sample, bytes, disk);
    ASSERT_TRUE(full.Fill(room)) << full.Error();
    // With room 0 the fill must leave exactly nothing; otherwise the case would test a partial
    // write again.
    if (room == 0) ASSERT_EQ(full.Room(), 0u);

    const auto posts = Run({item});
    EXPECT_EQ(posts.front().w, kMissionFailed);
    EXPECT_EQ(item->result.load(), 2);
    EXPECT_EQ(ErrorText(item), FailCauseText(FailCause::NoRoom));
    EXPECT_EQ(Output(item), "");
    EXPECT_TRUE(twtest::ListDir((disk / "TollwickZip").string()).empty());
    // The source stays byte for byte unchanged.
    EXPECT_EQ(twtest::ReadFile((disk / "anim.gif").string()), bytes);
  }
}

TEST_F(GifMission, StopWhileTheOptimiserRunsLeavesNoOutput) {
  controller->Settings().pixratio = 99;
  auto item = Item("big.gif", {1000, 1000, 7, 40, false});
  controller->StartAll({item});
  // Cancel once the output name is reserved, i.e. the optimiser is starting.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (Output(item).empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_FALSE(Output(item).empty());
  controller->Missions().CancelAll();
  const auto posts = Posts();
  // A cancelled run leaves runState and result at 0 and only the source in the folder.
  EXPECT_EQ(posts.front().w, kMissionCancelled);
  EXPECT_EQ(item->runState.load(), 0);
  EXPECT_EQ(item->result.load(), 0);
  EXPECT_EQ(ErrorText(item), L"用户停止");
  EXPECT_EQ(twtest::ListDir(work.string()), (std::vector<std::string>{"big.gif"}));
}

// The optimiser may still create its output after a stop: the name stays
// with the run, which removes it once the optimiser has ended.
TEST_F(GifMission, AStopLeavesTheOutputToTheRunThatHoldsIt) {
  auto item = Item("a.gif", {64, 48, 7, 2, false});
  // The mission is built directly rather than through the controller, so the test can set a run
  // state and a reserved output by hand.
  CGGifCompressMission mission(item, controller->Settings());
  const auto reserved = work / "a (1).gif";
  twtest::WriteFile(reserved.string(), "");
  // runState 1 with a reserved, empty output file stands for a mission whose optimiser is still
  // running.
  item->runState.exchange(1);
  {
    std::lock_guard lock(item->mutex);
    item->outputPath = W(reserved);
  }
  EXPECT_TRUE(mission.Cancel());
  EXPECT_EQ(item->runState.load(), 0);
  EXPECT_EQ(ErrorText(item), L"用户停止");
  // Cancel leaves the reserved file and its path alone, leaving their removal to the run that
  // holds them.
  EXPECT_TRUE(twtest::Exists(reserved.string()));
  EXPECT_EQ(Output(item), reserved.string());
}

TEST_F(GifMission, CancelAfterTheEndChangesNothing) {
  auto item = Item("a.gif", {64, 48, 7, 2, false});
  CGGifCompressMission mission(item, controller->Settings());
  // Run returns 0 on success and writes the output; the later Cancel returns true but changes
  // neither the result nor the output.
  ASSERT_EQ(mission.Run(), 0);
  const std::string output = Output(item);
  ASSERT_TRUE(twtest::Exists(output));
  EXPECT_TRUE(mission.Cancel());
  EXPECT_EQ(item->result.load(), 1);
  EXPECT_EQ(Output(item), output);
  EXPECT_TRUE(twtest::Exists(output));
}

TEST_F(GifMission, AFifoSourceFailsWithoutBlocking) {
  const auto fifo = work / "pipe.gif";
  // A FIFO with no writer would block a reader, yet the mission must fail and leave only the pipe.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto item = std::make_shared<CPInfoItem>(W(fifo));
  {
    std::lock_guard lock(item->mutex);
    item->width = item->height = 16;
    item->frameCount = 1;
    item->analysed = true;
  }
  const auto posts = Run({item});
  EXPECT_EQ(posts.front().w, kMissionFailed);
  EXPECT_EQ(twtest::ListDir(work.string()), (std::vector<std::string>{"pipe.gif"}));
}

}  // namespace
