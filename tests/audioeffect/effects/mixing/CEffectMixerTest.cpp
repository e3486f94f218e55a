/*
 * Checks the mixer effect, which overlays a WAV file onto a mono 16-bit stream at 44100 Hz over a
 * span given in microseconds. Each test writes its file with Wav, builds the effect with Mixer at
 * equal volumes, and runs a constant stream through it. Runs then compresses the output into runs
 * of equal values. With a constant stream and a constant file, each boundary of the mixed span
 * shows as an exact frame count.
 */
#include "tests/audioeffect/effects/EffectHarness.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

using namespace aetest;

void Put16(std::string& s, uint16_t v) { s.append({char(v & 0xff), char(v >> 8)}); }
void Put32(std::string& s, uint32_t v) {
  Put16(s, static_cast<uint16_t>(v & 0xffff));
  Put16(s, static_cast<uint16_t>(v >> 16));
}

// A mono 16-bit WAV file of n samples, all `value`.
std::string Wav(int n, int16_t value, int rate = 44100) {
  std::string s = "RIFF";
  // The RIFF size counts everything after this field: 4 bytes for WAVE, 24 for the fmt chunk, 8
  // for the data header and 2n bytes of samples, so 36 + 2n; for n = 3000 that is 6036.
  Put32(s, 36 + 2 * n);
  s += "WAVEfmt ";
  Put32(s, 16);
  Put16(s, 1);
  Put16(s, 1);
  Put32(s, rate);
  Put32(s, rate * 2);
  Put16(s, 2);
  Put16(s, 16);
  s += "data";
  Put32(s, 2 * n);
  for (int i = 0; i < n; ++i) Put16(s, static_cast<uint16_t>(value));
  return s;
}

EffectPtr Mixer(const std::string& file, int64_t start_us, int64_t length_us, bool repeat) {
  return Make(AE_EFFECT_MIXER, 1, 44100, AE_SMPL_FMT_S16, [&](IAEArg* a) {
    a->SetArg("mix_file_name", file.c_str());
    a->SetArg("mix_start", start_us);
    a->SetArg("mix_nmb", length_us);
    a->SetArg("mix_repeat", repeat);
    a->SetArg("mix_volume_src", int32_t{100});
    a->SetArg("mix_volume_dst", int32_t{100});
  });
}

// Counts of each value in out, by run: {value, frames} in order.
std::vector<std::pair<int16_t, size_t>> Runs(const std::vector<int16_t>& out) {
  std::vector<std::pair<int16_t, size_t>> runs;
  for (int16_t v : out) {
    if (runs.empty() || runs.back().first != v) runs.emplace_back(v, 0);
    ++runs.back().second;
  }
  return runs;
}

using Runs_t = std::vector<std::pair<int16_t, size_t>>;

TEST(Mixer, MixesTheFileIntoItsRangeOnly) {
  twtest::TempDir dir;
  twtest::WriteFile(dir / "tone.wav", Wav(44100, 3000));
  // From 0.1 s for 0.2 s, the stream pushed in blocks that straddle both ends.
  EffectPtr mixer = Mixer(dir / "tone.wav", 100000, 200000, false);
  const std::vector<int16_t> out = RunEffect(mixer.get(), std::vector<int16_t>(22050, 1000), 1, 1000);
  // The span starts at 0.1 s, which is 4410 frames at 44100 Hz, and lasts 0.2 s, which is 8820
  // frames. There, 2000 lies halfway between the stream's 1000 and the file's 3000, and the last
  // 8820 frames pass unmixed.
  EXPECT_EQ(Runs(out), (Runs_t{{1000, 4410}, {2000, 8820}, {1000, 8820}}));
}

TEST(Mixer, ShortFileEndsOrRepeats) {
  twtest::TempDir dir;
  twtest::WriteFile(dir / "short.wav", Wav(3000, 3000));
  // A 1 s span covers all 10000 frames, so only the file's 3000 samples limit the mix when repeat
  // is off.
  EffectPtr once = Mixer(dir / "short.wav", 0, 1000000, false);
  EXPECT_EQ(Runs(RunEffect(once.get(), std::vector<int16_t>(10000, 1000), 1, 512)),
            (Runs_t{{2000, 3000}, {1000, 7000}}));
  EffectPtr again = Mixer(dir / "short.wav", 0, 1000000, true);
  EXPECT_EQ(Runs(RunEffect(again.get(), std::vector<int16_t>(10000, 1000), 1, 512)),
            (Runs_t{{2000, 10000}}));
}

TEST(Mixer, UnreadableFilesLeaveTheStreamAsItIs) {
  twtest::TempDir dir;
  twtest::WriteFile(dir / "empty.wav", Wav(0, 0));
  twtest::WriteFile(dir / "junk.wav", std::string(5000, 'x'));
  // A named pipe with no writer, on which opening for reading would wait.
  ASSERT_EQ(mkfifo((dir / "pipe.wav").c_str(), 0600), 0);
  for (const std::string name : {"empty.wav", "junk.wav", "pipe.wav", "missing.wav"}) {
    // An empty file repeated must not loop forever; a pipe must not block.
    EffectPtr mixer = Mixer(dir / name, 0, 1000000, true);
    EXPECT_EQ(Runs(RunEffect(mixer.get(), std::vector<int16_t>(5000, 1000), 1, 512)),
              (Runs_t{{1000, 5000}}))
        << name;
  }
}

TEST(Mixer, RefusesPushesWhileDisabled) {
  // The effect is pushed to without Enable, and an empty file name is enough for that.
  EffectPtr mixer = Mixer("", 0, 1000, false);
  std::vector<int16_t> block(10, 1);
  uint8_t* planes[8] = {reinterpret_cast<uint8_t*>(block.data())};
  EXPECT_EQ(mixer->PushSamples(planes, 10, 0), -1);
}

TEST(Mixer, GraphThatCannotBeBuiltIsReported) {
  // Zero channels: enabling fails.
  EffectPtr mixer = Make(AE_EFFECT_MIXER, 0, 44100, AE_SMPL_FMT_S16);
  EXPECT_EQ(mixer->Enable(true), -1);
}

}  // namespace
