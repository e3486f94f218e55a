// Video missions through the controller and its mission manager with the
// real conversion engine, on short videos made by ffmpeg; every output is
// checked with ffprobe.
#include "app/modules/audiovideo/video/CVVideoCompressMission.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

using namespace tw::core;
using namespace tw::engine;
using namespace tw::modules::audiovideo;
using namespace tw::ui;

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <filesystem>
#include <fstream>
#include <set>

#include "app/core/settings/GlobalSetting.h"
#include "app/modules/audiovideo/video/CVVideoCompressController.h"
#include "app/modules/audiovideo/video/VideoTargets.h"
#include "app/ui/missions/MediaAnalysis.h"
#include "platform/base/TextCodec.h"
#include "tests/app/engine/MediaFixtures.h"
#include "tests/app/modules/audiovideo/video/VideoProbe.h"
#include "tests/app/ui/missions/MissionMailbox.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

// Sources, made once per program: 2 s at 25 fps, rich enough in bits that
// every percent below 100 has room to shrink.
std::string Source(const std::string& name) {
  static std::map<std::string, std::string> made;
  if (auto it = made.find(name); it != made.end()) return it->second;
  static const std::string folder = fixtures::NewFolder();
  const std::string out = folder + "/" + name;
  const std::string video = "-f lavfi -i testsrc2=size=640x360:rate=25:duration=2 ";
  const std::string sine = "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 ";
  bool ok = false;
  if (name == "h264.mp4") {
    ok = fixtures::RunFfmpeg(video + sine + "-ac 2 -c:v libx264 -b:v 2500k -pix_fmt yuv420p -c:a aac -b:a 192k " + out);
  } else if (name == "hevc.mkv") {
    ok = fixtures::RunFfmpeg(video + sine +
                             "-ac 2 -c:v libx265 -x265-params log-level=none -b:v 2500k -pix_fmt yuv420p -c:a aac "
                             "-b:a 160k " + out);
  } else if (name == "vp9.webm") {
    ok = fixtures::RunFfmpeg("-f lavfi -i testsrc2=size=320x240:rate=25:duration=2 " + sine +
                             "-ac 2 -c:v libvpx-vp9 -b:v 1500k -deadline realtime -cpu-used 8 -c:a libopus -b:a 96k " +
                             out);
  } else if (name == "rotated.mp4") {
    ok = fixtures::RunFfmpeg("-f lavfi -i testsrc2=size=400x240:rate=25:duration=2 " + sine +
                             "-ac 2 -c:v libx264 -b:v 2000k -pix_fmt yuv420p -c:a aac -metadata:s:v:0 rotate=90 " + out);
  } else if (name == "twoaudio.mkv") {
    ok = fixtures::RunFfmpeg(video + sine + "-f lavfi -i sine=frequency=880:sample_rate=48000:duration=2 " +
                             "-map 0:v -map 1:a -map 2:a -ac 2 -c:v libx264 -b:v 2500k -pix_fmt yuv420p -c:a aac "
                             "-b:a 128k " + out);
  } else if (name == "subs.mkv") {
    const std::string srt = folder + "/subs.srt";
    std::ofstream(srt) << "1\n00:00:00,000 --> 00:00:01,500\nHello\n\n";
    ok = fixtures::RunFfmpeg(video + sine + "-i " + srt +
                             " -map 0:v -map 1:a -map 2:s -ac 2 -c:v libx264 -b:v 2500k -pix_fmt yuv420p -c:a aac "
                             "-c:s srt " + out);
  } else if (name == "thin.mp4" || name == "thin.mkv") {
    ok = fixtures::RunFfmpeg("-f lavfi -i testsrc2=size=320x240:rate=25:duration=2 " + sine +
                             "-ac 2 -c:v libx264 -crf 45 -pix_fmt yuv420p -c:a aac -b:a 32k " + out);
  } else if (name == "pipe.mkv") {
    // Written as a pipe or a recorder writes: no length stated anywhere.
    ok = fixtures::RunFfmpegThroughPipe(
        video + sine + "-ac 2 -c:v libx264 -b:v 2500k -pix_fmt yuv420p -c:a aac -b:a 192k -f matroska", out);
  } else if (name == "pipe.webm") {
    ok = fixtures::RunFfmpegThroughPipe("-f lavfi -i testsrc2=size=320x240:rate=25:duration=2 " + sine +
                                            "-ac 2 -c:v libvpx -b:v 1500k -deadline realtime -cpu-used 8 -c:a libopus "
                                            "-b:a 96k -f webm",
                                        out);
  } else if (name == "void.mkv") {
    ok = fixtures::RunFfmpeg(video + sine + "-ac 2 -c:v libx264 -b:v 2500k -pix_fmt yuv420p -c:a aac " + out) &&
         fixtures::VoidMatroskaLength(out);
  } else if (name == "long.mp4") {
    // Long and slow enough to be stopped in the middle.
    ok = fixtures::RunFfmpeg("-f lavfi -i testsrc2=size=1280x720:rate=25:duration=30 "
                             "-c:v libx264 -preset ultrafast -b:v 4000k -pix_fmt yuv420p " + out);
  }
  made[name] = ok ? out : std::string();
  return made[name];
}

// Width and height as a player shows them.
std::pair<int, int> Displayed(const videoprobe::Stream& s) {
  return s.rotation % 180 != 0 ? std::pair{s.height, s.width} : std::pair{s.width, s.height};
}

class VideoMission : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    work = root / "work";
    fs::create_directories(work);
    GlobalSetting::Instance().doneCreatDir = false;
    GlobalSetting::Instance().videoHw = true;
    controller = std::make_unique<CVVideoCompressController>(
        [this](tw::UINT m, tw::WPARAM w, tw::LPARAM l) { mailbox.Deliver(m, w, l); }, W(root / "video.ini"));
  }
  void TearDown() override {
    controller.reset();
    GlobalSetting::Instance().doneCreatDir = false;
    GlobalSetting::Instance().videoHw = true;
    TempHome::TearDown();
  }

  // A copy of the source in the work folder, listed and analysed as the
  // page's loading does, with the page's mode and percent.
  InfoItemPtr Item(const std::string& source, const std::string& name, int mode, int percent) {
    const std::string from = Source(source);
    EXPECT_FALSE(from.empty()) << source;
    fs::copy_file(from, work / name, fs::copy_options::overwrite_existing);
    auto item = std::make_shared<CPInfoItem>(W(work / name));
    EXPECT_EQ(AnalyseMediaItem(*item), 0) << name;
    std::lock_guard lock(item->mutex);
    item->mode = mode;
    item->percent = percent;
    item->targetAudioBps = AudioTargetBps(item->audioKbps);
    item->targetVideoBps = VideoTargetBps(percent, item->videoKbps);
    return item;
  }

  std::vector<twtest::MissionPost> Run(const std::vector<InfoItemPtr>& items) {
    controller->StartAll(items);
    auto all = mailbox.WaitAllDone(++runs);
    std::vector<twtest::MissionPost> latest(all.begin() + static_cast<long>(seen), all.end());
    seen = all.size();
    return latest;
  }

  static std::string Output(const InfoItemPtr& item) {
    std::lock_guard lock(item->mutex);
    return tw::WideToUtf8Lossy(item->outputPath);
  }
  static std::wstring ErrorText(const InfoItemPtr& item) {
    std::lock_guard lock(item->mutex);
    return item->errorText;
  }
  static int Code(const InfoItemPtr& item) {
    std::lock_guard lock(item->mutex);
    return item->code;
  }
  // Names in the work folder besides `keep`.
  std::set<std::string> Leftovers(const std::set<std::string>& keep) const {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(work))
      if (!keep.count(e.path().filename().string()) && e.is_regular_file()) names.insert(e.path().filename().string());
    return names;
  }

  fs::path work;
  twtest::MissionMailbox mailbox;
  size_t runs = 0;
  size_t seen = 0;
  std::unique_ptr<CVVideoCompressController> controller;
};

TEST_F(VideoMission, EachSourceModeAndPercentGivesASmallerMp4OfTheRightCodecAndSize) {
  struct Case {
    std::string source;
    int mode, percent;
    std::string videoCodec, audioCodec;
    int audioTracks;
  } cases[] = {
      // The analysis names codecs as FFmpeg does ("hevc", "opus"), which its
      // table does not know: such sources become H.264 and AAC.
      {"h264.mp4", 0, 30, "h264", "aac", 1},      {"h264.mp4", 1, 60, "h264", "aac", 1},
      {"h264.mp4", 2, 90, "h264", "aac", 1},      {"hevc.mkv", 1, 50, "h264", "aac", 1},
      {"vp9.webm", 0, 60, "h264", "aac", 1},      {"rotated.mp4", 1, 60, "h264", "aac", 1},
      {"twoaudio.mkv", 1, 60, "h264", "aac", -1}, {"subs.mkv", 0, 60, "h264", "aac", 1},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source + " mode " + std::to_string(c.mode) + " " + std::to_string(c.percent) + "%");
    const std::string name = "case" + std::to_string(n++) + fs::path(c.source).extension().string();
    auto item = Item(c.source, name, c.mode, c.percent);
    const auto posts = Run({item});
    ASSERT_EQ(posts.size(), 2u);
    ASSERT_EQ(posts.front().w, kMissionSucceeded) << tw::WideToUtf8Lossy(ErrorText(item));
    EXPECT_EQ(item->result.load(), 1);
    EXPECT_EQ(item->runState.load(), 2);
    EXPECT_EQ(item->progress.load(), 100);
    const std::string out = Output(item);
    // An MP4 source holds the plain name already.
    const std::string title = "case" + std::to_string(n - 1);
    EXPECT_EQ(out, (work / (title + (fs::path(c.source).extension() == ".mp4" ? "_1.mp4" : ".mp4"))).string());

    const auto src = videoprobe::Read((work / name).string());
    const auto got = videoprobe::Read(out);
    ASSERT_TRUE(got.ok);
    EXPECT_NE(got.format.find("mp4"), std::string::npos) << got.format;
    const auto* v = got.Find("video");
    const auto* a = got.Find("audio");
    ASSERT_TRUE(v && a && src.Find("video"));
    EXPECT_EQ(v->codec, c.videoCodec);
    EXPECT_EQ(a->codec, c.audioCodec);
    if (c.audioTracks > 0) {
      EXPECT_EQ(got.Count("audio"), c.audioTracks);
    }
    EXPECT_EQ(Displayed(*v), Displayed(*src.Find("video")));
    EXPECT_NEAR(got.duration, 2.0, 0.25);
    // The size follows the target: below the source and not far above the
    // rates asked for (short clips overshoot a little at the start).
    const auto size = static_cast<std::int64_t>(fs::file_size(out));
    EXPECT_LT(static_cast<std::uint64_t>(size), item->sourceSize);
    std::int64_t target = 0;
    {
      std::lock_guard lock(item->mutex);
      target = static_cast<std::int64_t>(ExpectedVideoBytes(item->targetVideoBps, item->targetAudioBps, 2.0));
    }
    EXPECT_LT(size, target * 3 / 2 + 40000) << "target " << target;
  }
}

TEST_F(VideoMission, ALowerPercentGivesASmallerFile) {
  auto low = Item("h264.mp4", "low.mp4", 1, 20);
  auto high = Item("h264.mp4", "high.mp4", 1, 80);
  Run({low, high});
  ASSERT_EQ(low->result.load(), 1);
  ASSERT_EQ(high->result.load(), 1);
  EXPECT_LT(fs::file_size(Output(low)) * 2, fs::file_size(Output(high)));
}

TEST_F(VideoMission, WithoutATargetRateTheModesQualityLevelIsUsed) {
  auto item = Item("h264.mp4", "plain.mp4", 0, 60);
  {
    std::lock_guard lock(item->mutex);
    item->targetVideoBps = 0;  // listed through the page's AddFiles: no rate yet
  }
  const auto posts = Run({item});
  ASSERT_EQ(posts.front().w, kMissionSucceeded) << tw::WideToUtf8Lossy(ErrorText(item));
  const auto got = videoprobe::Read(Output(item));
  ASSERT_TRUE(got.Find("video"));
  EXPECT_EQ(got.Find("video")->codec, "h264");
}

TEST_F(VideoMission, AFailingHardwareEncoderFallsBackToSoftware) {
  // This machine's FFmpeg knows the hardware encoders, but none opens here.
  if (!avcodec_find_encoder_by_name("h264_nvenc")) GTEST_SKIP() << "no hardware encoder in this FFmpeg build";
  if (fs::exists("/dev/nvidia0") || fs::exists("/dev/dri")) GTEST_SKIP() << "hardware present: nothing fails";
  for (const bool hw : {true, false}) {
    SCOPED_TRACE(hw ? "hardware asked" : "software asked");
    GlobalSetting::Instance().videoHw = hw;
    auto item = Item("vp9.webm", hw ? "hw.webm" : "sw.webm", 0, 50);
    const auto posts = Run({item});
    ASSERT_EQ(posts.front().w, kMissionSucceeded) << tw::WideToUtf8Lossy(ErrorText(item));
    const auto got = videoprobe::Read(Output(item));
    ASSERT_TRUE(got.Find("video"));
    EXPECT_EQ(got.Find("video")->codec, "h264");
    // The software encoder signs its stream.
    EXPECT_TRUE(videoprobe::Contains(Output(item), "x264 - core")) << "not the software encoder's output";
  }
}

TEST_F(VideoMission, OutputNamesFollowTheFreeNameTheSubfolderAndTheOutputFolder) {
  auto item = Item("vp9.webm", "clip.webm", 0, 60);
  Run({item});
  EXPECT_EQ(Output(item), (work / "clip.mp4").string());
  Run({item});
  EXPECT_EQ(Output(item), (work / "clip_1.mp4").string());

  GlobalSetting::Instance().doneCreatDir = true;
  Run({item});
  EXPECT_EQ(Output(item), (work / "TollwickZip/clip.mp4").string());

  // An output folder given with a trailing separator gets exactly one; a
  // missing one is made with all its levels.
  controller->Settings().outputType = 1;
  controller->Settings().outdir = W(root / "out/deeper") + L"/";
  GlobalSetting::Instance().doneCreatDir = false;
  Run({item});
  EXPECT_EQ(Output(item), (root / "out/deeper/clip.mp4").string());
  EXPECT_TRUE(videoprobe::Read(Output(item)).Find("video"));
}

TEST_F(VideoMission, NoGainKeepsACopyOfAnMp4AndFailsOtherSources) {
  // Twenty times a thin source's rate (a stored percent is not limited)
  // cannot shrink anything.
  auto mp4 = Item("thin.mp4", "big.mp4", 0, 2000);
  auto mkv = Item("thin.mkv", "big.mkv", 0, 2000);
  const auto posts = Run({mp4, mkv});
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts[0].w, kMissionSucceeded);
  EXPECT_EQ(mp4->result.load(), 1);
  EXPECT_TRUE(twtest::ReadFile(Output(mp4)) == twtest::ReadFile((work / "big.mp4").string())) << "not a copy";
  EXPECT_EQ(Output(mp4), (work / "big_1.mp4").string());

  EXPECT_EQ(posts[1].w, kMissionFailed);
  EXPECT_EQ(mkv->result.load(), 2);
  EXPECT_EQ(Code(mkv), kVideoCodeNoGain);
  EXPECT_EQ(ErrorText(mkv), L"文件已无压缩空间");
  EXPECT_EQ(Output(mkv), "");
  EXPECT_EQ(Leftovers({"big.mp4", "big.mkv", "big_1.mp4"}), std::set<std::string>{});
}

TEST_F(VideoMission, AFailedConversionIsNeverASuccessWhateverTheSizes) {
  // The item was listed when its file was empty; the no-gain rule would turn
  // the failed run's (empty) output into a "successful" copy.
  auto item = Item("h264.mp4", "gone.mp4", 1, 60);
  item->sourceSize = 0;
  twtest::WriteFile((work / "gone.mp4").string(), std::string(5000, 'x'));
  const auto posts = Run({item});
  EXPECT_EQ(posts.front().w, kMissionFailed);
  EXPECT_EQ(item->result.load(), 2);
  EXPECT_NE(ErrorText(item).find(L"错误模块:"), std::wstring::npos) << tw::WideToUtf8Lossy(ErrorText(item));
  EXPECT_EQ(Output(item), "");
  EXPECT_EQ(Leftovers({"gone.mp4"}), std::set<std::string>{});
}

TEST_F(VideoMission, HostileSourcesFailClearlyAndLeaveNothing) {
  const std::string whole = twtest::ReadFile(Source("h264.mp4"));
  std::string flipped = whole;
  for (size_t i = flipped.size() / 8; i < flipped.size(); i += 97) flipped[i] = static_cast<char>(~flipped[i]);
  struct Case {
    std::string name, bytes;
    bool fifo = false;
    bool vanish = false;
  } cases[] = {
      {"truncated.mp4", whole.substr(0, whole.size() / 3)},
      {"header.mp4", whole.substr(0, 64)},
      {"flipped.mp4", flipped},
      {"text.mkv", std::string(20000, 'v')},
      {"fifo.mp4", "", true},
      {"vanished.mp4", whole, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Listed as a good file, then changed under the list before its run.
    auto item = Item("h264.mp4", c.name, 1, 60);
    fs::remove(work / c.name);
    if (c.fifo) {
      ASSERT_EQ(::mkfifo((work / c.name).c_str(), 0600), 0);
    } else if (!c.vanish) {
      twtest::WriteFile((work / c.name).string(), c.bytes);
    }
    const auto posts = Run({item});
    ASSERT_FALSE(posts.empty());
    const std::string out = Output(item);
    if (posts.front().w == kMissionSucceeded) {
      // A damaged file may still decode in part; then the result must be real.
      const auto got = videoprobe::Read(out);
      EXPECT_TRUE(got.Find("video")) << "reported success without a playable output";
      fs::remove(out);
    } else {
      EXPECT_EQ(posts.front().w, kMissionFailed);
      EXPECT_EQ(item->result.load(), 2);
      EXPECT_FALSE(ErrorText(item).empty());
      EXPECT_EQ(out, "");
    }
    fs::remove(work / c.name);
    EXPECT_EQ(Leftovers({}), std::set<std::string>{});
  }
}

// Matroska and WebM files cut in half still state their whole length: the
// row fails as damaged, in the page's words, and nothing is kept; the whole
// files beside them succeed.
TEST_F(VideoMission, SourcesCutShortOfTheirStatedLengthFailAsDamaged) {
  for (const std::string name : {"hevc.mkv", "vp9.webm"}) {
    SCOPED_TRACE(name);
    auto whole = Item(name, "whole_" + name, 1, 60);
    auto cut = Item(name, "cut_" + name, 1, 60);
    fs::resize_file(work / ("cut_" + name), fs::file_size(work / ("cut_" + name)) / 2);
    const auto posts = Run({whole, cut});
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(whole->result.load(), 1) << tw::WideToUtf8Lossy(ErrorText(whole));
    EXPECT_EQ(cut->result.load(), 2);
    EXPECT_EQ(ErrorText(cut), L"错误模块:读取源文件 错误信息:文件已损坏或不完整");
    EXPECT_EQ(Output(cut), "");
    fs::remove(Output(whole));
    fs::remove(work / ("whole_" + name));
    fs::remove(work / ("cut_" + name));
    EXPECT_EQ(Leftovers({}), std::set<std::string>{});
  }
}

// Matroska and WebM files that state no length (a pipe's, a recorder's, or
// one whose Duration became a Void element) are listed with the length
// unknown, promise nothing, and convert whole.
TEST_F(VideoMission, SourcesThatStateNoLengthAreListedAndConvertWhole) {
  for (const std::string name : {"pipe.mkv", "pipe.webm", "void.mkv"}) {
    SCOPED_TRACE(name);
    auto item = Item(name, name, 1, 60);
    ASSERT_TRUE(item->ReadyForMission()) << "refused at listing";
    {
      std::lock_guard lock(item->mutex);
      EXPECT_EQ(item->durationText, L"未知");
    }
    const auto posts = Run({item});
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(posts.front().w, kMissionSucceeded) << tw::WideToUtf8Lossy(ErrorText(item));
    EXPECT_EQ(item->result.load(), 1);
    const std::string out = Output(item);
    const auto got = videoprobe::Read(out);
    ASSERT_TRUE(got.ok) << out;
    ASSERT_TRUE(got.Find("video") && got.Find("audio"));
    EXPECT_NEAR(got.duration, 2.0, 0.25);
    EXPECT_LT(fs::file_size(out), item->sourceSize);
    fs::remove(out);
    fs::remove(work / name);
    EXPECT_EQ(Leftovers({}), std::set<std::string>{});
  }
}

TEST_F(VideoMission, AnUnwritableOutputFolderIsAPathError) {
  auto item = Item("h264.mp4", "a.mp4", 1, 60);
  fs::create_directories(root / "locked");
  // A folder below a plain file cannot exist, even for a privileged user.
  Touch(root / "locked/file");
  controller->Settings().outputType = 1;
  controller->Settings().outdir = W(root / "locked/file/out");
  for (const bool sub : {false, true}) {
    GlobalSetting::Instance().doneCreatDir = sub;
    const auto posts = Run({item});
    EXPECT_EQ(posts.front().w, kMissionFailed);
    EXPECT_EQ(item->result.load(), 2);
    EXPECT_EQ(Code(item), kVideoCodePath);
    EXPECT_EQ(ErrorText(item), L"输出路径错误");
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "locked"), fs::directory_iterator{}), 1);
  }
  // A name that reaches the path limit cannot be reserved either.
  controller->Settings().outdir = W(root / std::string(250, 'd'));
  GlobalSetting::Instance().doneCreatDir = false;
  Run({item});
  EXPECT_EQ(Code(item), kVideoCodePath);
}

TEST_F(VideoMission, AFullDiskFailsTheRunAndLeavesNoOutput) {
  auto item = Item("h264.mp4", "full.mp4", 1, 60);
  // Writes beyond 16 KiB fail as on a full disk (EFBIG instead of a signal).
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = before;
  small.rlim_cur = 16 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  controller->StartAll({item});
  auto all = mailbox.WaitAllDone(++runs);
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);
  std::vector<twtest::MissionPost> posts(all.begin() + static_cast<long>(seen), all.end());
  seen = all.size();
  ASSERT_FALSE(posts.empty());
  EXPECT_EQ(posts.front().w, kMissionFailed);
  EXPECT_EQ(item->result.load(), 2);
  // The row's form in the page's words: the stage and the cause every page
  // gives a full disk, never the engine's place or its own text.
  EXPECT_EQ(ErrorText(item), L"错误模块:写入输出文件 错误信息:内存或磁盘空间不足");
  EXPECT_EQ(Output(item), "");
  EXPECT_EQ(Leftovers({"full.mp4"}), std::set<std::string>{});
}

TEST_F(VideoMission, CancelAtAnyPointLeavesNoOutputAndNoReservedName) {
  // Stopped while queued, right after the start, and in the middle of the run.
  for (const int when : {0, 1, 2}) {
    SCOPED_TRACE(when);
    const std::string from = Source("long.mp4");
    ASSERT_FALSE(from.empty());
    fs::copy_file(from, work / "long.mp4", fs::copy_options::overwrite_existing);
    auto item = std::make_shared<CPInfoItem>(W(work / "long.mp4"));
    ASSERT_EQ(AnalyseMediaItem(*item), 0);
    {
      std::lock_guard lock(item->mutex);
      item->mode = 2;
      item->targetVideoBps = VideoTargetBps(60, item->videoKbps);
    }
    controller->StartAll({item});
    if (when == 0) controller->Missions().CancelAll();
    if (when == 2) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (item->progress.load() < 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      ASSERT_GE(item->progress.load(), 5);
    }
    if (when != 0) controller->ConvertOne(item, item->runState.load());
    auto all = mailbox.WaitAllDone(++runs);
    std::vector<twtest::MissionPost> posts(all.begin() + static_cast<long>(seen), all.end());
    seen = all.size();
    EXPECT_EQ(item->runState.load(), 0);
    EXPECT_EQ(item->result.load(), 0);
    if (posts.size() == 2) {
      EXPECT_EQ(posts.front().w, kMissionCancelled);
      EXPECT_EQ(Code(item), kVideoCodeCancelled);
      EXPECT_EQ(ErrorText(item), L"用户停止");
    }
    EXPECT_EQ(Output(item), "");
    EXPECT_EQ(Leftovers({"long.mp4"}), std::set<std::string>{});
  }
}

TEST(VideoConvertParam, TheItemDescribesTheConversion) {
  VideoJob job;
  job.mode = 2;
  job.targetVideoBps = 1500000;
  job.targetAudioBps = 128000;
  job.videoCodecId = 173;
  job.audioCodecId = 86018;
  MCConvertParam p = BuildVideoConvertParam(job, false);
  EXPECT_EQ(p.videoBitRate, 1500000);
  EXPECT_EQ(p.quality, 0);
  EXPECT_DOUBLE_EQ(p.audioBitRate, 128.0);
  EXPECT_EQ(p.codecIds[0], 173);
  EXPECT_EQ(p.codecIds[1], 86018);
  EXPECT_FALSE(p.useHardware);
  EXPECT_FALSE(p.allowStreamCopy);
  EXPECT_EQ(p.progressInterval, 100);
  EXPECT_EQ(p.videoOptions.at("preset"), "veryslow");

  job.targetVideoBps = 0;
  job.audioCodecId = 86028;  // FLAC takes the number as its level
  p = BuildVideoConvertParam(job, true);
  EXPECT_EQ(p.videoBitRate, 0);
  EXPECT_EQ(p.quality, 2);
  EXPECT_EQ(p.flacLevel, 128000);
  EXPECT_DOUBLE_EQ(p.audioBitRate, -1.0);
  EXPECT_TRUE(p.useHardware);
}

}  // namespace
