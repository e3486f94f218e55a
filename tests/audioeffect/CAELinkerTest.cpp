/*
 * Tests the plain-buffer linker IAELinker. Chains are numbered and built by Append, SetHead and
 * Link, then fitted with a format converter by Configure. EnableAll starts and flushes them, and
 * PushSamples, PullSamples and GetAvailableSamples feed and drain them. Buffers come from
 * RAE::__newSmplBuf and are released through BufPtr, and linkers through LinkerPtr. Resampler
 * makes a resampling effect, or a plain FIFO when given 0, so a chain's tail format is known.
 */
#include "audioeffect/include/twAudioEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

struct LinkerDeleter {
  void operator()(IAELinker* linker) const { RAE::__releaseLinker(&linker); }
};
using LinkerPtr = std::unique_ptr<IAELinker, LinkerDeleter>;
struct BufDeleter {
  void operator()(AESmplBuf buf) const { RAE::__releaseSmplBuf(buf); }
};
using BufPtr = std::unique_ptr<uint8_t*[], BufDeleter>;

// Stereo float planar sine at 441 Hz.
BufPtr Sine(int nb, int rate) {
  BufPtr buf(RAE::__newSmplBuf(2, nb, AE_SMPL_FMT_FLTP));
  for (int c = 0; c < 2; ++c) {
    auto* p = reinterpret_cast<float*>(buf[c]);
    // At 44100 Hz one period of 441 Hz is 100 samples; each channel carries the same wave at
    // amplitude 0.5.
    for (int i = 0; i < nb; ++i) p[i] = 0.5f * std::sin(2 * M_PI * 441.0 * i / rate);
  }
  return buf;
}

IAEEffect* Resampler(int out_rate) {
  IAEEffect* effect = RAE::__gnrEffect(AE_EFFECT_RSMPL);
  // Leaving smplr_out unset keeps the input rate, so an out_rate of 0 gives a pass-through FIFO.
  if (out_rate > 0) effect->GetArg()->SetArg("smplr_out", int32_t{out_rate});
  return effect;
}

TEST(Linker, CountsAppendedEffects) {
  LinkerPtr linker(RAE::__gnrLinker());
  // A null effect is refused with -1 and not counted.
  EXPECT_EQ(linker->Append(0, nullptr), -1);
  EXPECT_EQ(linker->GetCount(0), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(linker->Append(0, Resampler(0)), 0);
  EXPECT_EQ(linker->GetCount(0), 3);
  EXPECT_EQ(linker->GetCount(1), 0);
  EXPECT_NE(linker->GetHead(0), nullptr);
  // GetHead answers nullptr for a chain with no effects.
  EXPECT_EQ(linker->GetHead(1), nullptr);
}

TEST(Linker, ConfigureOnEmptyChainAddsOneConverterEvenForEqualFormats) {
  LinkerPtr linker(RAE::__gnrLinker());
  // Configure returns 0 here and puts one converter into the empty chain, even though input and
  // output match.
  EXPECT_EQ(linker->Configure(0, AE_SMPL_FMT_FLTP, 2, 44100, AE_SMPL_FMT_FLTP, 2, 44100), 0);
  ASSERT_EQ(linker->GetCount(0), 1);
  IAEEffect* head = linker->GetHead(0);
  EXPECT_EQ(head->GetInSampleFmt(0), AE_SMPL_FMT_FLTP);
  EXPECT_EQ(head->GetOutSampleRate(), 44100);
}

TEST(Linker, ConfigureAppendsAConverterOnlyWhereTheTailDiffers) {
  struct Case {
    int chain_out_rate;  // 0: a plain FIFO in the chain
    AESmplFmt out_fmt;
    int out_channels;
    int out_rate;
    int expected_count;
  };
  const Case cases[] = {
      {0, AE_SMPL_FMT_FLTP, 2, 44100, 1},          // tail already produces the target
      {0, AE_SMPL_FMT_NONE, 0, 0, 1},              // unset target means the input format
      {22050, AE_SMPL_FMT_FLTP, 2, 22050, 1},      // tail converter produces the target
      {0, AE_SMPL_FMT_S16, 2, 44100, 2},           // other format
      {0, AE_SMPL_FMT_FLTP, 1, 44100, 2},          // other channel count
      {22050, AE_SMPL_FMT_FLTP, 2, 44100, 2},      // target is the chain's input rate
  };
  for (const auto& c : cases) {
    LinkerPtr linker(RAE::__gnrLinker());
    linker->Append(0, Resampler(c.chain_out_rate));
    // One effect stays when the tail already yields the target format, channels and rate, or when
    // the target is unset (NONE, 0, 0) and so means the input format. Any difference appends a
    // second effect.
    linker->Configure(0, AE_SMPL_FMT_FLTP, 2, 44100, c.out_fmt, c.out_channels, c.out_rate);
    EXPECT_EQ(linker->GetCount(0), c.expected_count) << c.out_fmt << " " << c.out_rate;
  }
}

TEST(Linker, PushIntoAbsentChainIsRefused) {
  LinkerPtr linker(RAE::__gnrLinker());
  linker->Configure(0, AE_SMPL_FMT_FLTP, 2, 44100, AE_SMPL_FMT_FLTP, 2, 44100);
  linker->EnableAll(true);
  BufPtr buf = Sine(100, 44100);
  // Chain 1 was never configured, so the push is refused with -1 and nothing is buffered.
  EXPECT_EQ(linker->PushSamples(1, buf.get(), 100), -1);
  EXPECT_EQ(linker->GetAvailableSamples(), 0);
  EXPECT_EQ(linker->PushSamples(0, buf.get(), 100), 100);
  EXPECT_EQ(linker->GetAvailableSamples(), 100);
}

TEST(Linker, NoChainsMeansNothingToPull) {
  LinkerPtr linker(RAE::__gnrLinker());
  BufPtr buf = Sine(10, 44100);
  EXPECT_EQ(linker->GetAvailableSamples(), 0);
  // With no chains, nothing is available, a pull returns 0, and EnableAll still succeeds.
  EXPECT_EQ(linker->PullSamples(buf.get(), 10), 0);
  EXPECT_EQ(linker->EnableAll(true), 0);
}

// Converts a whole signal through a chain and counts what comes out.
int ConvertedCount(int in_rate, int out_rate, int seconds) {
  LinkerPtr linker(RAE::__gnrLinker());
  linker->Configure(0, AE_SMPL_FMT_FLTP, 2, in_rate, AE_SMPL_FMT_S16, 2, out_rate);
  linker->EnableAll(true);
  linker->EnableAll(true);  // harmless
  BufPtr in = Sine(in_rate, in_rate);
  // Room for two seconds at the output rate covers each one-second pull.
  BufPtr out(RAE::__newSmplBuf(2, out_rate * 2, AE_SMPL_FMT_S16));
  int total = 0;
  for (int s = 0; s < seconds; ++s) {
    EXPECT_EQ(linker->PushSamples(0, in.get(), in_rate), in_rate);
    // Each second, everything available is pulled. The converter keeps some samples back as delay
    // until EnableAll(false) flushes them below.
    const int n = linker->GetAvailableSamples();
    EXPECT_EQ(linker->PullSamples(out.get(), n), n);
    total += n;
  }
  linker->EnableAll(false);
  const int rest = linker->GetAvailableSamples();
  if (rest > 0) {
    EXPECT_EQ(linker->PullSamples(out.get(), rest), rest);
  }
  return total + rest;
}

TEST(Linker, ResamplesEverySampleIncludingTheConverterDelay) {
  // Two seconds at 44100 Hz halved give exactly 44100 samples, and two seconds at 22050 Hz doubled
  // give 88200, so no sample is lost to the delay.
  EXPECT_EQ(ConvertedCount(44100, 22050, 2), 44100);
  EXPECT_EQ(ConvertedCount(22050, 44100, 2), 88200);
}

TEST(Linker, EndOfStreamFlushesTheMiddleEffectIntoTheTail) {
  LinkerPtr linker(RAE::__gnrLinker());
  linker->Append(0, Resampler(22050));
  linker->Append(0, Resampler(0));  // a FIFO after the converter
  // The tail FIFO already outputs 22050 Hz stereo float planar, so Configure adds nothing and the
  // chain keeps its 2 effects.
  linker->Configure(0, AE_SMPL_FMT_FLTP, 2, 44100, AE_SMPL_FMT_FLTP, 2, 22050);
  ASSERT_EQ(linker->GetCount(0), 2);
  linker->EnableAll(true);
  BufPtr in = Sine(44100, 44100);
  linker->PushSamples(0, in.get(), 44100);
  const int before = linker->GetAvailableSamples();
  EXPECT_GT(before, 21000);
  EXPECT_LT(before, 22050);  // the converter keeps its filter delay
  linker->EnableAll(false);
  // Ending the stream flushes the converter's held samples on into the FIFO. The chain then offers
  // exactly 22050 samples, and the head holds none.
  EXPECT_EQ(linker->GetAvailableSamples(), 22050);
  EXPECT_EQ(linker->GetHead(0)->GetAvailableSamples(), 0);
}

TEST(Linker, SetHeadAndLinkBuildAChainByHand) {
  LinkerPtr linker(RAE::__gnrLinker());
  IAEEffect* first = Resampler(0);
  IAEEffect* second = Resampler(0);
  linker->SetHead(3, first);
  // Any chain number may be used. Link appends second after first, making the count 2.
  linker->Link(3, first, second);
  EXPECT_EQ(linker->GetCount(3), 2);
  linker->Unlink(first, second);
  EXPECT_EQ(linker->GetCount(3), 1);
  RAE::__releaseEffect(&second);  // no longer the linker's
}

TEST(Linker, EnableAllReportsAnEffectThatCannotStart) {
  LinkerPtr linker(RAE::__gnrLinker());
  // 65 interleaved channels fit a buffer, but no converter takes them.
  linker->Configure(0, AE_SMPL_FMT_S16, 65, 44100, AE_SMPL_FMT_S16, 2, 44100);
  // Starting fails with a negative result. Pushes are then dropped, and disabling still answers 0.
  EXPECT_LT(linker->EnableAll(true), 0);
  BufPtr in(RAE::__newSmplBuf(65, 100, AE_SMPL_FMT_S16));
  linker->PushSamples(0, in.get(), 100);
  EXPECT_EQ(linker->GetAvailableSamples(), 0);
  EXPECT_EQ(linker->EnableAll(false), 0);
}

}  // namespace
