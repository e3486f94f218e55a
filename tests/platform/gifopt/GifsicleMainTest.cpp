#include "platform/gifopt/GifsicleMain.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

#include "platform/gifopt/GifFrameCount.h"
#include "platform/gifopt/GifProgressEstimate.h"
#include "tests/support/TestFiles.h"

namespace {

using twtest::TempDir;
using Clock = std::chrono::steady_clock;

struct Call {
  std::uint64_t done, total;
  bool operator==(const Call&) const = default;
};

// Records every progress call; asks to stop from call number stopAt (1-based).
struct Watcher {
  std::mutex mutex;
  std::vector<Call> calls;
  std::size_t stopAt = 0;
  Clock::time_point stoppedAt{};

  static int Callback(void* context, std::uint64_t done, std::uint64_t total) {
    auto* self = static_cast<Watcher*>(context);
    std::lock_guard lock(self->mutex);
    self->calls.push_back({done, total});
    if (self->stopAt != 0 && self->calls.size() >= self->stopAt) {
      if (self->stoppedAt == Clock::time_point{}) self->stoppedAt = Clock::now();
      return 1;
    }
    return 0;
  }
  std::size_t Count() {
    std::lock_guard lock(mutex);
    return calls.size();
  }
};

int Optimise(Watcher& w, const std::vector<std::string>& args) { return tw::GifsicleMain(&w, &Watcher::Callback, args); }

// Width, height and global colour table size of a GIF file's screen descriptor.
struct Screen {
  int width, height, colors;
};
Screen ReadScreen(const std::string& path) {
  const std::string b = twtest::ReadFile(path);
  if (b.size() < 13) return {0, 0, 0};
  auto u = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
  const int packed = u(10);
  return {u(6) | u(7) << 8, u(8) | u(9) << 8, (packed & 0x80) ? 2 << (packed & 7) : 0};
}

class GifsicleMainRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fixtures_ = new TempDir;
  }
  static void TearDownTestSuite() {
    delete fixtures_;
    fixtures_ = nullptr;
    small_.clear();
    large_.clear();
  }

  // Inputs are made on first use: CTest runs every test in a process of its own.
  // Four frames of noise: 256 colours, so colour reduction has work to do.
  static const std::string& Small() {
    if (small_.empty()) small_ = Noise("small ü.gif", "320x240");
    return small_;
  }
  // Forty larger frames: a run that takes a while.
  static const std::string& Large() {
    if (large_.empty()) {
      const std::string four = Noise("four.gif", "640x480");
      std::vector<std::string> merge{"/usr/bin/gifsicle", "--merge"};
      for (int i = 0; i < 10; ++i) merge.push_back(four);
      merge.insert(merge.end(), {"-o", *fixtures_ / "large.gif"});
      EXPECT_TRUE(twtest::RunProgram(merge));
      large_ = *fixtures_ / "large.gif";
    }
    return large_;
  }
  static std::string Noise(const char* name, const char* size) {
    const std::string path = *fixtures_ / name;
    EXPECT_TRUE(twtest::RunProgram({"/usr/bin/convert", "-size", size, "xc:", "xc:", "xc:", "xc:", "+noise", "Random",
                                    "-delay", "5", "-loop", "0", path}));
    return path;
  }

  static TempDir* fixtures_;
  static std::string small_, large_;
  TempDir dir_;
};

TempDir* GifsicleMainRun::fixtures_ = nullptr;
std::string GifsicleMainRun::small_, GifsicleMainRun::large_;

TEST_F(GifsicleMainRun, EachOptionReachesTheOptimiser) {
  ASSERT_EQ(ReadScreen(Small()).colors, 256);
  struct Case {
    bool unoptimise;
    const char* resize;
    const char* colors;  // empty: none
    Screen want;         // colours: the most the output may have
  } cases[] = {
      {false, "320x240", "", {320, 240, 256}},
      {true, "320x240", "", {320, 240, 256}},
      {false, "160x120", "", {160, 120, 256}},
      {false, "1x1", "", {1, 1, 256}},
      {false, "320x240", "--colors=32", {320, 240, 32}},
      {true, "33x33", "--colors=128", {33, 33, 128}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.unoptimise << " " << c.resize << " " << c.colors);
    const std::string out = dir_ / "out put ü.gif";
    twtest::WriteFile(out, "");  // the name arrives reserved
    std::vector<std::string> args{"gifsicle"};
    if (c.unoptimise) args.push_back("-U");
    args.insert(args.end(), {"--resize", c.resize, Small()});
    if (*c.colors) args.push_back(c.colors);
    args.insert(args.end(), {"-O3", "-o", out});
    Watcher w;
    EXPECT_EQ(Optimise(w, args), tw::kGifOk);
    ASSERT_FALSE(w.calls.empty());
    EXPECT_EQ(w.calls.back(), (Call{1, 1}));
    const Screen s = ReadScreen(out);
    EXPECT_EQ(s.width, c.want.width);
    EXPECT_EQ(s.height, c.want.height);
    EXPECT_LE(s.colors, c.want.colors);
    EXPECT_GT(s.colors, 0);
  }
}

TEST_F(GifsicleMainRun, ProgressRisesEveryTickAndEndsAtOneOfOne) {
  Watcher w;
  const std::string out = dir_ / "out.gif";
  ASSERT_EQ(Optimise(w, {"gifsicle", "--resize", "320x240", Large(), "--colors=64", "-O3", "-o", out}), tw::kGifOk);
  ASSERT_GE(w.calls.size(), 3u);
  for (std::size_t i = 0; i + 1 < w.calls.size(); ++i) {
    EXPECT_GT(w.calls[i].total, 0u);
    EXPECT_LT(w.calls[i].done, w.calls[i].total);
    if (i > 0) {
      EXPECT_GE(w.calls[i].done, w.calls[i - 1].done);
    }
  }
  EXPECT_EQ(w.calls.back(), (Call{1, 1}));
  EXPECT_EQ(ReadScreen(out).width, 320);
}

TEST_F(GifsicleMainRun, StopKillsTheRunAtOnce) {
  Watcher w;
  w.stopAt = 2;
  const std::string out = dir_ / "out.gif";
  EXPECT_EQ(Optimise(w, {"gifsicle", "-U", "--resize", "640x480", Large(), "--colors=32", "-O3", "-o", out}),
            tw::kGifStopped);
  EXPECT_LT(Clock::now() - w.stoppedAt, std::chrono::seconds(1));
  EXPECT_EQ(w.calls.size(), 2u);
}

// The optimiser merges a picture that repeats the one before into it: an
// animation of one still picture comes out as one picture, whole.
TEST_F(GifsicleMainRun, PicturesThatRepeatMayBeMerged) {
  const std::string still = dir_ / "still.gif";
  ASSERT_TRUE(twtest::RunProgram({"/usr/bin/convert", "-size", "40x40", "xc:red", "xc:red", "xc:red", "xc:red",
                                  "-set", "delay", "10", "-loop", "0", still}));
  const std::string out = dir_ / "out.gif";
  twtest::WriteFile(out, "");
  Watcher w;
  EXPECT_EQ(Optimise(w, {"gifsicle", "--resize", "20x20", still, "-O3", "-o", out}), tw::kGifOk);
  EXPECT_EQ(tw::WholeGifFrameCount(out), 1);
}

TEST_F(GifsicleMainRun, BrokenInputsFail) {
  const std::string small = twtest::ReadFile(Small());
  ASSERT_GT(small.size(), 100000u);
  // Cut inside the first frame's pixels. (gifsicle accepts a file cut after
  // a complete frame: it writes the frames it has and exits with 0. A cut at
  // half of four near-equal frames lands a few hundred bytes before the third
  // one, sometimes after the second one's last pixel: the cause of a success
  // once seen here.)
  const std::string truncated = dir_ / "truncated.gif";
  twtest::WriteFile(truncated, small.substr(0, 2000));
  const std::string text = dir_ / "text.gif";
  twtest::WriteFile(text, "not a picture\n");
  // A screen descriptor and a trailer, no frame: gifsicle exits with 0 and
  // writes nothing.
  const std::string headerOnly = dir_ / "header-only.gif";
  twtest::WriteFile(headerOnly, std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14));
  for (const std::string& in : {truncated, text, dir_ / "missing.gif", headerOnly}) {
    SCOPED_TRACE(in);
    const std::string out = dir_ / "out.gif";
    twtest::WriteFile(out, "");
    Watcher w;
    EXPECT_EQ(Optimise(w, {"gifsicle", "--resize", "10x10", in, "-O3", "-o", out}), tw::kGifFailed);
    for (const Call& c : w.calls) EXPECT_LT(c.done, c.total);  // never the final (1, 1)
  }
}

TEST_F(GifsicleMainRun, ArgumentsTheEntryDoesNotTake) {
  const std::string out = dir_ / "out.gif";
  std::vector<std::string> tooMany{"gifsicle", Small(), "-o", out};
  while (tooMany.size() <= tw::kGifMaxArguments) tooMany.push_back("-O3");
  const std::vector<std::string> cases[] = {
      {},
      {"/usr/bin/gifsicle", Small(), "-o", out},
      {"sh", "-c", "true", "-o", out},
      {"gifsicle", Small()},
      {"gifsicle", Small(), "-o"},
      tooMany,
  };
  for (const auto& args : cases) {
    Watcher w;
    EXPECT_EQ(Optimise(w, args), tw::kGifBadArguments) << args.size();
    EXPECT_TRUE(w.calls.empty());
  }
}

TEST_F(GifsicleMainRun, OneRunAtATimeAndAWaiterMayStop) {
  Watcher first;
  std::atomic<int> firstResult{-1};
  const std::string large = Large(), small = Small();
  std::thread worker([&] {
    firstResult = Optimise(first, {"gifsicle", "--resize", "320x240", large, "--colors=64", "-O3", "-o", dir_ / "a.gif"});
  });
  while (first.Count() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));

  Watcher second;
  second.stopAt = 3;
  EXPECT_EQ(Optimise(second, {"gifsicle", small, "-o", dir_ / "b.gif"}), tw::kGifStopped);
  EXPECT_EQ(second.calls, (std::vector<Call>{{0, 1}, {0, 1}, {0, 1}}));
  EXPECT_FALSE(twtest::Exists(dir_ / "b.gif"));
  worker.join();
  EXPECT_EQ(firstResult, tw::kGifOk);
}

TEST(GifProgressEstimate, RisesAndNeverReachesTheEnd) {
  for (std::uint64_t bytes : {0ull, 100'000ull, 50'000'000ull}) {
    std::uint64_t last = 0;
    for (std::uint64_t ms = 0; ms <= 600'000; ms += 100) {
      const auto p = tw::EstimateGifProgress(ms, bytes);
      EXPECT_GE(p, last);
      EXPECT_LT(p, tw::kGifProgressTotal);
      last = p;
    }
    EXPECT_GT(last, tw::kGifProgressTotal * 9 / 10);
  }
  // A larger input rises more slowly.
  EXPECT_GT(tw::EstimateGifProgress(1000, 1'000), tw::EstimateGifProgress(1000, 20'000'000));
}

}  // namespace
