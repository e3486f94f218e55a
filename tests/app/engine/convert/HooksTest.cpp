/*
 * Tests the conversion hooks end to end through MCConvertTask: frame thinning by a frame-rate
 * factor, reversal of audio and video, the frame stack that reversal uses, and merging of several
 * inputs with an optional time limit. Make creates each input with ffmpeg in a fresh folder and
 * returns an empty path on failure. Most runs encode in software with stream copy disabled.
 * Outputs are checked by probing frame counts, end times, audio peaks and luma over time windows.
 */
#include "app/engine/convert/MCConvertTask.h"
#include "app/engine/convert/MCStateMachine.h"
#include "app/engine/convert/hooks/MCFrameStack.h"
#include "tests/app/engine/MediaFixtures.h"
#include "tests/app/engine/convert/ConvertTestParams.h"
#include "tests/app/engine/convert/OutputProbe.h"

#include <gtest/gtest.h>

using namespace tw::engine;

namespace {

std::string Make(const std::string& name, const std::string& args) {
  const std::string path = fixtures::NewFolder() + "/" + name;
  return fixtures::RunFfmpeg(args + " " + path) ? path : "";
}

using convtest::Software;

TEST(ConvertHook, FrameRateFactorThinsFrames) {
  const std::string in = fixtures::Path("clip.mp4");  // 2 s at 25 frames/s
  // clip.mp4 has 2 s × 25 = 50 frames: a factor of 0.5 with a 25/2 rate keeps about 25, while 0
  // leaves the rate alone and keeps all 50.
  for (const auto& [factor, frames] : {std::pair{0.5, 25}, std::pair{0.0, 50}}) {
    MCConvertParam p = Software();
    p.frameRateFactor = factor;
    if (factor == 0.5) {
      p.frameRateNum = 25;
      p.frameRateDen = 2;
    }
    const std::string out = fixtures::NewFolder() + "/out.mp4";
    MCConvertTask task;
    ASSERT_EQ(task.Convert(in, out, p), 0) << task.GetError().message;
    EXPECT_NEAR(probe::Read(out).Find("video")->frames, frames, 1) << factor;
  }
}

TEST(UpEndHook, ReversesAudioAcrossSegments) {
  // 6 s: a tone in the first second, silence after it; two segments of 5 s.
  const std::string in = Make("tone.wav",
                              "-f lavfi -i sine=frequency=440:sample_rate=8000:duration=1 "
                              "-af apad=whole_dur=6 -c:a pcm_s16le");
  ASSERT_FALSE(in.empty());
  const std::string out = fixtures::NewFolder() + "/out.wav";
  MCConvertParam p = Software();
  p.effects.reverse = true;
  MCConvertTask task;
  ASSERT_EQ(task.Convert(in, out, p), 0) << task.GetError().where << task.GetError().message;
  // The first decoded frame after each seek is left out, so the output is
  // a little shorter than the input.
  EXPECT_NEAR(probe::Read(out).Find("audio")->lastTime, 6.0, 0.5);
  // Reversal moves the one-second tone from the start to the end, near 5 s in the shortened
  // output, so the first 4 s must be silent.
  EXPECT_LT(probe::AudioPeak(out, 0.0, 4.0), 0.01);
  EXPECT_GT(probe::AudioPeak(out, 4.7, 5.3), 0.05);
}

TEST(UpEndHook, ReversesVideo) {
  // Black for a second, then white.
  const std::string in = Make("bw.mp4",
                              "-f lavfi -i color=black:size=64x48:rate=10:duration=1 "
                              "-f lavfi -i color=white:size=64x48:rate=10:duration=1 "
                              "-filter_complex [0][1]concat=n=2:v=1 -c:v libx264 -pix_fmt yuv420p");
  ASSERT_FALSE(in.empty());
  const std::string out = fixtures::NewFolder() + "/out.mp4";
  MCConvertParam p = Software();
  p.effects.reverse = true;
  MCConvertTask task;
  ASSERT_EQ(task.Convert(in, out, p), 0) << task.GetError().where << task.GetError().message;
  // Reversed, the white second comes first: bright at 0.2 s and dark at 1.6 s.
  EXPECT_GT(probe::LumaAt(out, 0.2, 0, 0, 64, 48), 200);
  EXPECT_LT(probe::LumaAt(out, 1.6, 0, 0, 64, 48), 40);
}

TEST(MCFrameStack, PopsLastFirstWithReversedSamplesAndTimes) {
  MCFrameStack stack;
  for (int k = 0; k < 2; ++k) {
    FramePtr f(av_frame_alloc());
    f->format = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&f->ch_layout, 2);
    f->sample_rate = 8000;
    f->nb_samples = 3;
    ASSERT_EQ(av_frame_get_buffer(f.get(), 0), 0);
    auto* s = reinterpret_cast<int16_t*>(f->data[0]);
    // Frame 0 holds 0..5 and frame 1 holds 100..105 as three interleaved stereo pairs, with time
    // stamps 0 and 3.
    for (int i = 0; i < 6; ++i) s[i] = static_cast<int16_t>(k * 100 + i);
    f->pts = k * 3;
    ASSERT_EQ(stack.Push(f.get()), 0);
  }
  FramePtr out(av_frame_alloc());
  ASSERT_EQ(stack.Pop(out.get()), 0);
  // The last pushed frame comes out first but takes the earliest time stamp, 0, and its pairs
  // (100,101),(102,103),(104,105) come out as (104,105),(102,103),(100,101).
  EXPECT_EQ(out->pts, 0);
  const auto* s = reinterpret_cast<int16_t*>(out->data[0]);
  // Whole sample frames swap; the channels of one instant stay together.
  EXPECT_EQ(s[0], 104);
  EXPECT_EQ(s[1], 105);
  EXPECT_EQ(s[4], 100);
  ASSERT_EQ(stack.Pop(out.get()), 0);
  EXPECT_EQ(out->pts, 3);
  EXPECT_EQ(stack.Pop(out.get()), AVERROR_EOF);
}

TEST(MergeHook, JoinsInputsOneAfterTheOther) {
  const std::string a = Make("a.wav", "-f lavfi -i sine=frequency=440:sample_rate=8000:duration=1 -c:a pcm_s16le");
  const std::string b = Make("b.wav", "-f lavfi -i sine=frequency=880:sample_rate=8000:duration=1 -c:a pcm_s16le");
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  const std::string out = fixtures::NewFolder() + "/out.wav";
  MCConvertTask task;
  ASSERT_EQ(task.Merge({a, b}, out, Software()), 0) << task.GetError().where << task.GetError().message;
  const probe::Output o = probe::Read(out);
  // 1 s and 1 s: the default pause of 0.1 s is a step in the time stamps
  // that gap filling leaves alone (only longer gaps get silence), and a WAV
  // file has no time stamps.
  EXPECT_NEAR(o.Find("audio")->lastTime, 2.0, 0.01);
  // The 880 Hz input follows the first one, so the second half of the output still carries signal.
  EXPECT_GT(probe::AudioPeak(out, 1.3, 2.0), 0.05);
}

TEST(MergeHook, TimeLimitCutsTheOutput) {
  const std::string a = Make("a.wav", "-f lavfi -i sine=frequency=440:sample_rate=8000:duration=1 -c:a pcm_s16le");
  const std::string b = Make("b.wav", "-f lavfi -i sine=frequency=880:sample_rate=8000:duration=1 -c:a pcm_s16le");
  MCConvertParam p = Software();
  p.timeRanges.push_back(MCTimeRange{0, 1500000});
  const std::string out = fixtures::NewFolder() + "/out.wav";
  MCConvertTask task;
  ASSERT_EQ(task.Merge({a, b}, out, p), 0) << task.GetError().where << task.GetError().message;
  // A range end of 1500000 is expected to cut the two-second merge to about 1.5 s.
  EXPECT_NEAR(probe::Read(out).Find("audio")->lastTime, 1.5, 0.3);
}

}  // namespace
