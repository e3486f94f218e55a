/*
 * Writes WAV files through WriteWavFile and WavWriter, then reads the bytes back to check the
 * little-endian RIFF header field by field. It also covers the header-only case, what happens when
 * a writer is dropped unfinished, and a target path that is a symbolic link.
 */
#include "app/engine/readers/WavFile.h"
#include "tests/app/engine/readers/ReaderFixtures.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

using namespace tw::engine;

namespace {

using readerfix::Le16;
using readerfix::Le32;

TEST(WavFile, HeaderFieldsFollowTheFormat) {
  twtest::TempDir dir;
  ASSERT_TRUE(WriteWavFile(dir / "a.wav", 1, 22050, std::vector<uint8_t>(100, 7)));
  const std::string wav = twtest::ReadFile(dir / "a.wav");
  // The header is 46 bytes, so 100 samples make 146. The RIFF size at offset 4 is the file size
  // less 8, which gives 138.
  ASSERT_EQ(wav.size(), 146u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(Le32(wav, 4), 138u);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  // The fmt chunk is 18 bytes, not 16, because it carries a 2-byte extra-size field at offset 36;
  // that field pushes "data" to offset 38.
  EXPECT_EQ(Le32(wav, 16), 18u);
  EXPECT_EQ(Le16(wav, 20), 1);
  EXPECT_EQ(Le16(wav, 22), 1);
  EXPECT_EQ(Le32(wav, 24), 22050u);
  // The byte rate is 22050 Hz × 1 channel × 2 bytes = 44100, and the block align is 2. In the next
  // test, 44100 × 2 channels × 2 gives 176400.
  EXPECT_EQ(Le32(wav, 28), 44100u);
  EXPECT_EQ(Le16(wav, 32), 2);
  EXPECT_EQ(Le16(wav, 34), 16);
  EXPECT_EQ(Le16(wav, 36), 0);
  EXPECT_EQ(wav.substr(38, 4), "data");
  EXPECT_EQ(Le32(wav, 42), 100u);
  EXPECT_EQ(wav.substr(46), std::string(100, 7));
}

TEST(WavFile, EmptySamplesMakeAHeaderOnly) {
  twtest::TempDir dir;
  ASSERT_TRUE(WriteWavFile(dir / "e.wav", 2, 44100, {}));
  const std::string wav = twtest::ReadFile(dir / "e.wav");
  ASSERT_EQ(wav.size(), 46u);
  EXPECT_EQ(Le32(wav, 4), 38u);
  EXPECT_EQ(Le32(wav, 28), 176400u);
}

TEST(WavFile, UnfinishedWriterLeavesNothingAndLinksAreNotFollowed) {
  twtest::TempDir dir;
  {
    WavWriter writer;
    ASSERT_TRUE(writer.Open(dir / "partial.wav"));
    ASSERT_TRUE(writer.Append("abcd", 4));
  }
  // A writer destroyed before it is finished removes the file it opened.
  EXPECT_FALSE(twtest::Exists(dir / "partial.wav"));

  twtest::WriteFile(dir / "target", "keep");
  ASSERT_EQ(symlink((dir / "target").c_str(), (dir / "link.wav").c_str()), 0);
  // Writing through a link is refused, and the link's target keeps its content.
  EXPECT_FALSE(WriteWavFile(dir / "link.wav", 2, 44100, std::vector<uint8_t>(4, 1)));
  EXPECT_EQ(twtest::ReadFile(dir / "target"), "keep");
}

}  // namespace
