// Analysis of listed media files on the list's worker, with real files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <vector>

#include "app/core/text/FailCause.h"
#include "app/core/text/TextUtil.h"
#include "app/engine/probe/MCMediaInfo.h"
#include "app/core/ui/WindowMessages.h"
#include "app/ui/missions/CPMediaAnalyManager.h"
#include "app/ui/missions/MediaAnalysis.h"
#include "tests/app/engine/MediaFixtures.h"

using namespace tw::core;
using namespace tw::engine;
using namespace tw::ui;

namespace {

// Records each analysis result (wParam) and item sequence (lParam) in arrival order, and checks
// that each message is UM_MEDIA_ANALYSED. Wait blocks until at least n posts have come.
class Mailbox {
 public:
  void Deliver(tw::UINT msg, tw::WPARAM w, tw::LPARAM l) {
    EXPECT_EQ(msg, UM_MEDIA_ANALYSED);
    std::lock_guard lock(mutex_);
    posts.emplace_back(static_cast<int>(w), static_cast<std::uint64_t>(l));
    cv_.notify_all();
  }
  void Wait(size_t n) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return posts.size() >= n; });
  }
  std::vector<std::pair<int, std::uint64_t>> posts;

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
};

InfoItemPtr ItemFor(const std::string& path) { return std::make_shared<CPInfoItem>(Utf8ToWide(path)); }

// 10,000,000 bytes over 10 s is 8000 kbps in all. The stated audio rate is taken from it: 8000 -
// 128 = 7872. An item with audio but no stated audio rate gets 64, leaving 7936, while one without
// audio keeps all 8000 and an audio rate of 0. A zero duration yields 0.
TEST(MediaAnalysis, EstimatesVideoRateFromSize) {
  struct Case {
    double audioIn;
    bool hasAudio;
    std::int64_t video;
    double audioOut;
  } const cases[] = {{128, true, 7872, 128}, {0, true, 7936, 64}, {0, false, 8000, 0}};
  for (const auto& c : cases) {
    double audio = c.audioIn;
    EXPECT_EQ(EstimateVideoKbps(10'000'000, 10, c.hasAudio, audio), c.video);
    EXPECT_EQ(audio, c.audioOut);
  }
  double audio = 0;
  EXPECT_EQ(EstimateVideoKbps(10'000'000, 0, true, audio), 0);
}

// 1000 bytes over 10 s is under 1 kbps, below the 128 kbps audio. Only the format with a stated
// length fails, and its duration text stays "Loading...". The format with duration -1 gets the
// unknown-length text, and the GIF shows its 10 s. No case gets a video rate.
TEST(MediaAnalysis, NoBitRateFailsOnlyWhereALengthIsStated) {
  struct Case {
    const char* name;
    const wchar_t* format;
    double duration;
    bool listed;
    const wchar_t* durationText;
  } const cases[] = {
      // 1000 bytes cannot fill 10 s beside the audio: no rate to aim at.
      {"stated length, no rate", L"mov,mp4,m4a,3gp,3g2,mj2", 10, false, L"Loading..."},
      {"no stated length", L"matroska,webm", -1, true, L"未知"},
      {"GIF with a length", L"gif", 10, true, L"00:00:10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MCMediaInfo info;
    info.duration = c.duration;
    info.formatName = c.format;
    info.fileSize = 1000;
    info.hasAudio = true;
    info.bestAudio.bitRate = 128;
    CPInfoItem item(L"/m/a.mkv");
    EXPECT_EQ(StoreAnalysis(item, info), c.listed ? 0 : kAnalyseFailed);
    EXPECT_EQ(item.analysed, c.listed);
    EXPECT_EQ(item.durationText, c.durationText);
    EXPECT_EQ(item.videoKbps, 0);
  }
}

// Whole files written by a writer that cannot seek back state no length:
// they are listed with the length unknown and their picture's size.
TEST(MediaAnalysis, FilesThatStateNoLengthAreListed) {
  // Each case writes through a pipe the writer cannot seek back in, or writes normally and then
  // voids the Matroska length, so the file states no length. The analysis must still succeed and
  // read the 320×240 picture size that testsrc or the clip gives.
  const std::string folder = fixtures::NewFolder();
  const std::string clip = fixtures::Path("clip.mp4");
  ASSERT_FALSE(clip.empty());
  const std::string source = "-f lavfi -i testsrc=size=320x240:rate=25:duration=2 ";
  const std::string opus = "-f lavfi -i sine=duration=2 -c:a libopus ";
  struct Case {
    const char* name;
    std::function<bool(const std::string&)> make;
    const wchar_t* durationText;
  } const cases[] = {
      {"pipe.mkv",
       [&](const std::string& out) {
         return fixtures::RunFfmpegThroughPipe("-i " + clip + " -c copy -f matroska", out);
       },
       L"未知"},
      {"pipe_vp8.webm",
       [&](const std::string& out) {
         return fixtures::RunFfmpegThroughPipe(source + "-c:v libvpx -b:v 300k -f webm", out);
       },
       L"未知"},
      {"pipe_vp9.webm",
       [&](const std::string& out) {
         return fixtures::RunFfmpegThroughPipe(
             source + opus + "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -f webm", out);
       },
       L"未知"},
      {"void.mkv",
       [&](const std::string& out) {
         return fixtures::RunFfmpeg("-i " + clip + " -c copy " + out) && fixtures::VoidMatroskaLength(out);
       },
       L"未知"},
      // A GIF times itself by its frames, through a pipe too.
      {"pipe.gif",
       [&](const std::string& out) { return fixtures::RunFfmpegThroughPipe(source + "-t 1 -f gif", out); },
       L"00:00:01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + "/" + c.name;
    ASSERT_TRUE(c.make(path));
    CPInfoItem item(Utf8ToWide(path));
    EXPECT_EQ(AnalyseMediaItem(item), 0) << WideToUtf8(item.errorText);
    std::lock_guard lock(item.mutex);
    EXPECT_TRUE(item.analysed);
    EXPECT_EQ(item.durationText, c.durationText);
    EXPECT_EQ(item.resolutionText, L"320×240");
  }
}

// A file the analysis refuses carries the cause a row would show.
TEST(MediaAnalysis, ARefusedFileCarriesItsCause) {
  // The cases give a text file with a media extension, a truncated clip, a folder named like a
  // media file and a missing path. The first two get distinct causes; the last two share the
  // file-access cause.
  const std::string folder = fixtures::NewFolder();
  const std::string cut = fixtures::Path("cut.mp4");
  ASSERT_FALSE(cut.empty());
  std::ofstream(folder + "/notes.mp4") << "Shopping list\nbread\nmilk\n";
  ASSERT_EQ(::mkdir((folder + "/folder.mp4").c_str(), 0700), 0);
  struct Case {
    std::string path;
    FailCause cause;
  } const cases[] = {
      {folder + "/notes.mp4", FailCause::Unreadable},
      {cut, FailCause::Damaged},
      {folder + "/folder.mp4", FailCause::FileAccess},
      {folder + "/missing.mp4", FailCause::FileAccess},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    CPInfoItem item(Utf8ToWide(c.path));
    EXPECT_EQ(AnalyseMediaItem(item), kAnalyseFailed);
    std::lock_guard lock(item.mutex);
    EXPECT_FALSE(item.analysed);
    EXPECT_EQ(item.errorText, FailCauseSource(c.cause));
  }
}

// The vanished file exists when its item is made and is deleted before the analysis runs, so only
// the analysis sees it missing. Posts come in enqueue order, each carrying its item's sequence.
// Failed items end idle and not analysed, like the successful ones end idle.
TEST(CPMediaAnalyManager, AnalysesRealFilesAndReportsBySequence) {
  const std::string clip = fixtures::Path("clip.mp4");
  const std::string cut = fixtures::Path("cut.mp4");
  const std::string folder = fixtures::NewFolder();
  ASSERT_FALSE(clip.empty());
  ASSERT_FALSE(cut.empty());
  ASSERT_TRUE(fixtures::RunFfmpeg("-f lavfi -i testsrc=size=32x24:rate=5 -t 1 " + folder + "/anim.gif"));
  const std::string vanished = folder + "/vanished.mp4";
  ASSERT_TRUE(fixtures::RunFfmpeg("-f lavfi -i testsrc=size=32x24:rate=5 -t 1 " + vanished));

  std::vector<InfoItemPtr> items = {ItemFor(clip), ItemFor(cut), ItemFor(vanished), ItemFor(folder + "/anim.gif")};
  ASSERT_EQ(::unlink(vanished.c_str()), 0);  // gone before its analysis
  Mailbox box;
  {
    CPMediaAnalyManager queue([&](tw::UINT m, tw::WPARAM w, tw::LPARAM l) { box.Deliver(m, w, l); });
    for (auto& item : items) queue.Enqueue(item);
    box.Wait(items.size());
  }
  ASSERT_EQ(box.posts.size(), items.size());
  const int expected[] = {0, kAnalyseFailed, kAnalyseFailed, 0};
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(box.posts[i].first, expected[i]) << i;
    EXPECT_EQ(box.posts[i].second, items[i]->seq);
    std::lock_guard lock(items[i]->mutex);
    EXPECT_TRUE(items[i]->analysisIdle);
    EXPECT_EQ(items[i]->analysed, expected[i] == 0);
  }
  std::lock_guard lock(items[0]->mutex);
  EXPECT_EQ(items[0]->resolutionText, L"320×240");
  EXPECT_EQ(items[0]->durationText, L"00:00:02");
  EXPECT_GT(items[0]->videoKbps, 0);
  EXPECT_EQ(items[0]->audioCodecId, 86018);
}

// The test holds `gate`, so the first analysis blocks inside the custom analyser. Meanwhile row 0
// is released and the five waiting items are cleared: they go idle at once, and Remove finds item
// 1 no longer queued. The gate is unlocked before the manager's scope ends so the worker can
// finish. No item is reported. The expired weak pointer shows the worker kept no hold on item 0.
TEST(CPMediaAnalyManager, RemovedItemsAreNotReportedAndReleasedByWorker) {
  const std::string clip = fixtures::Path("clip.mp4");
  ASSERT_FALSE(clip.empty());
  Mailbox box;
  std::mutex gate;
  std::unique_lock hold(gate);
  std::vector<InfoItemPtr> items;
  for (int i = 0; i < 6; ++i) items.push_back(ItemFor(clip));
  std::weak_ptr<CPInfoItem> first = items[0];
  {
    CPMediaAnalyManager queue([&](tw::UINT m, tw::WPARAM w, tw::LPARAM l) { box.Deliver(m, w, l); },
                              [&](CPInfoItem& item) {
                                std::lock_guard wait(gate);  // the first analysis blocks here
                                return AnalyseMediaItem(item);
                              });
    for (auto& item : items) queue.Enqueue(item);
    // Row 0 is removed while it is being analysed, the other five are cleared.
    items[0]->Release();
    queue.Clear();
    EXPECT_FALSE(queue.Remove(items[1]));
    for (int i = 1; i < 6; ++i) {
      std::lock_guard lock(items[i]->mutex);
      EXPECT_TRUE(items[i]->analysisIdle);
    }
    items.clear();
    hold.unlock();
  }
  EXPECT_TRUE(box.posts.empty());
  EXPECT_TRUE(first.expired());
}

TEST(CPMediaAnalyManager, DestroyingTheManagerDropsTheWaitingItems) {
  std::vector<InfoItemPtr> items;
  for (int i = 0; i < 3; ++i) items.push_back(ItemFor("/m/" + std::to_string(i) + ".mp4"));
  std::mutex mutex;
  std::vector<std::wstring> analysed;
  std::atomic<bool> firstStarted{false};
  // Reads analysisIdle under the item's own mutex, as the worker writes it.
  auto idle = [](const InfoItemPtr& item) {
    std::lock_guard lock(item->mutex);
    return item->analysisIdle;
  };
  auto manager = std::make_unique<CPMediaAnalyManager>(
      [](tw::UINT, tw::WPARAM, tw::LPARAM) {},
      [&](CPInfoItem& item) {
        {
          std::lock_guard lock(mutex);
          analysed.push_back(item.path);
        }
        // The first analysis spins until item 1 turns idle, which only the shutdown's dropping of
        // the waiting items does. The 10 s deadline keeps a broken shutdown from hanging the test.
        if (&item == items[0].get()) {
          firstStarted = true;
          // Ends once the shutdown has let go of the waiting items, or at the deadline.
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
          while (!idle(items[1]) && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        }
        return 0;
      });
  for (const auto& item : items) manager->Enqueue(item);
  // The manager is destroyed only once the first analysis is under way, so items 1 and 2 are still
  // waiting at that point.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!firstStarted && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_TRUE(firstStarted.load());
  // Destruction must let the waiting items go before joining the worker. Only item 0 is analysed,
  // and every item ends idle.
  manager.reset();
  std::lock_guard lock(mutex);
  EXPECT_EQ(analysed, std::vector<std::wstring>{L"/m/0.mp4"}) << "the waiting items were analysed before the join";
  for (const auto& item : items) EXPECT_TRUE(idle(item));
}

}  // namespace
