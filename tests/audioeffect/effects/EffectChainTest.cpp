// Effects in a frame-level chain, in the order the conversion engine builds
// one: arguments copied in, appended, configured, enabled, fed frames.
#include "tests/audioeffect/effects/EffectHarness.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

namespace {

using namespace aetest;

// Fills a standalone IAEArg and copies it into the effect's own argument set before appending the
// effect to input 0. Because the values were copied, the standalone arg can be released right
// after.
void AppendWith(IAELinkerFfmpeg* linker, AEEffectType type,
                const std::function<void(IAEArg*)>& fill) {
  IAEArg* args = RAE::__gnrArg();
  fill(args);
  IAEEffect* effect = RAE::__gnrEffect(type);
  effect->GetArg()->CopyFrom(args);
  linker->Append(0, effect);
  RAE::__releaseArg(&args);
}

TEST(EffectChain, VolumeAndSpeedThenTheOutputFormat) {
  IAELinkerFfmpeg* linker = RAE::__gnrLinkerFfmpeg();
  AppendWith(linker, AE_EFFECT_VOLUME, [](IAEArg* a) { a->SetArg("volume_ratio", 0.5f); });
  AppendWith(linker, AE_EFFECT_SPEED, [](IAEArg* a) { a->SetArg("sox_ratio", 2.0f); });
  // Converts stereo FLTP at 44100 Hz to stereo S16 at 48000 Hz. The count of 3 shows Configure
  // added one stage beyond the two appended effects. The time ratio of 0.5 comes from the 2.0
  // speed ratio.
  linker->Configure(0, AE_SMPL_FMT_FLTP, 2, 44100, AE_SMPL_FMT_S16, 2, 48000);
  EXPECT_EQ(linker->GetCount(0), 3);
  EXPECT_FLOAT_EQ(linker->GetTimeRatio(0), 0.5f);
  linker->EnableAll(true);

  AVFrame* frame = av_frame_alloc();
  frame->format = AV_SAMPLE_FMT_FLTP;
  av_channel_layout_default(&frame->ch_layout, 2);
  frame->sample_rate = 44100;
  frame->nb_samples = 1024;
  ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
  int64_t out = 0;
  int64_t pushed = 0;
  double peak = 0;
  // Returns false on a null frame so the pull loops stop. It tracks the peak over both interleaved
  // S16 channels, counts frames and frees each pulled frame.
  auto take = [&](AVFrame* got) {
    if (!got) return false;
    const auto* s = reinterpret_cast<const int16_t*>(got->data[0]);
    for (int i = 0; i < got->nb_samples * 2; ++i) peak = std::max(peak, std::fabs(static_cast<double>(s[i])));
    out += got->nb_samples;
    av_frame_free(&got);
    return true;
  };
  // Pushes 87 blocks of 1024 frames, which gives 89088 frames of a 300 Hz sine at amplitude 0.8,
  // with pts set to the sample position.
  for (int64_t pos = 0; pos < 44100 * 2; pos += 1024) {
    for (int c = 0; c < 2; ++c) {
      auto* p = reinterpret_cast<float*>(frame->data[c]);
      for (int i = 0; i < 1024; ++i) p[i] = static_cast<float>(0.8 * std::sin(2 * M_PI * 300 * (pos + i) / 44100));
    }
    frame->pts = pos;
    linker->PushFrame(0, frame);
    pushed += 1024;
    while (take(linker->PullFrame(1024, false))) {
    }
  }
  av_frame_free(&frame);
  // Disabling ends the stream, so the frames still held can be drained with the final flag set.
  linker->EnableAll(false);
  while (linker->GetAvailableSamples() > 0 && take(linker->PullFrame(1024, true))) {
  }
  RAE::__releaseLinker(&linker);
  // Played twice as fast, then resampled to 48000 Hz.
  EXPECT_NEAR(static_cast<double>(out), pushed / 2.0 * 48000 / 44100, 64);
  EXPECT_NEAR(peak, 0.4 * 32767, 0.01 * 32767);
}

}  // namespace
