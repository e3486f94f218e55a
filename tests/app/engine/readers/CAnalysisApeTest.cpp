/*
 * Checks that CAnalysisApe turns a Monkey's Audio file into WAV. Inputs come from the shared
 * fixture file, and the WAV header is read back at fixed offsets. Besides a full decode of
 * generated silence, the tests feed damaged, non-audio, pipe and missing sources, plus a cancelled
 * run, and each of these must fail without leaving an output file behind.
 */
#include "app/engine/readers/CAnalysisApe.h"
#include "tests/app/engine/readers/ReaderFixtures.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tw::engine;

namespace {

using readerfix::Le16;
using readerfix::Le32;

// Cancel is requested after the input is set and before ConvertToWav, and must itself report
// success.
bool Convert(const std::string& source, const std::string& wav, bool cancel = false) {
  CAnalysisApe reader;
  reader.SetInputFile(source.c_str());
  if (cancel) {
    EXPECT_TRUE(reader.Cancel(true));
  }
  return reader.ConvertToWav(wav.c_str());
}

TEST(CAnalysisApe, DecodesTheWholeFileToWav) {
  twtest::TempDir dir;
  twtest::WriteFile(dir / "quiet.ape", readerfix::SilentApe(3, 1000));
  ASSERT_TRUE(Convert(dir / "quiet.ape", dir / "quiet.wav"));
  const std::string wav = twtest::ReadFile(dir / "quiet.wav");
  // Two full frames and a final frame of 1000 blocks: 2 × 4608 + 1000 = 10216 stereo samples,
  // which is 10216 × 4 = 40864 data bytes.
  const size_t samples = 2 * readerfix::kApeBlocksPerFrame + 1000;
  // A 46-byte header places the channel count at 22, the sample rate at 24 and the data size at
  // 42.
  ASSERT_EQ(wav.size(), 46 + samples * 4);
  EXPECT_EQ(Le16(wav, 22), 2);
  EXPECT_EQ(Le32(wav, 24), 44100u);
  EXPECT_EQ(Le32(wav, 42), samples * 4);
  EXPECT_EQ(wav.substr(46), std::string(samples * 4, '\0'));
}

TEST(CAnalysisApe, BrokenSourcesFailAndLeaveNoFile) {
  twtest::TempDir dir;
  const std::string good = readerfix::SilentApe(3, 1000);
  std::string flipped = good;
  // Byte 5 is the high byte of the little-endian version field.
  flipped[5] ^= 0x5a;  // version
  std::string no_frames = good;
  no_frames[68] = 0;  // total frames
  // Only 60 bytes remain: the whole descriptor and the start of the header, cut inside the
  // final-block count.
  twtest::WriteFile(dir / "truncated.ape", good.substr(0, 60));
  twtest::WriteFile(dir / "flipped.ape", flipped);
  twtest::WriteFile(dir / "noframes.ape", no_frames);
  twtest::WriteFile(dir / "text.ape", "not audio at all");
  // A FIFO rather than a regular file, which must also be refused.
  ASSERT_EQ(mkfifo((dir / "pipe.ape").c_str(), 0600), 0);
  // "missing.ape" is never written; the out.wav check after each name shows that no failure leaves
  // an output file.
  for (const char* name : {"truncated.ape", "flipped.ape", "noframes.ape", "text.ape", "pipe.ape",
                           "missing.ape"}) {
    EXPECT_FALSE(Convert(dir / name, dir / "out.wav")) << name;
    EXPECT_FALSE(twtest::Exists(dir / "out.wav")) << name;
  }
}

TEST(CAnalysisApe, CancelledConversionLeavesNoFile) {
  twtest::TempDir dir;
  twtest::WriteFile(dir / "quiet.ape", readerfix::SilentApe(2, 10));
  EXPECT_FALSE(Convert(dir / "quiet.ape", dir / "out.wav", true));
  EXPECT_FALSE(twtest::Exists(dir / "out.wav"));
}

}  // namespace
