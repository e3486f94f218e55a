// Whether a GIF file is whole, on a file the optimiser wrote and on that
// file cut anywhere.
#include "platform/gifopt/GifFrameCount.h"

#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

namespace {

TEST(GifFrameCount, AWholeFileGivesItsPicturesAndACutOneNothing) {
  twtest::TempDir dir;
  const std::string path = dir / "four.gif";
  // Four 40x30 frames of random noise, written by ImageMagick.
  ASSERT_TRUE(twtest::RunProgram({"/usr/bin/convert", "-size", "40x30", "xc:", "xc:", "xc:", "xc:", "+noise",
                                  "Random", "-delay", "5", path}));
  EXPECT_EQ(tw::WholeGifFrameCount(path), 4);
  EXPECT_EQ(tw::WholeGifFrameCount(dir / "missing.gif"), std::nullopt);

  const std::string whole = twtest::ReadFile(path);
  // Prefixes every 97 bytes, starting at the empty file, must all be rejected.
  for (std::size_t keep = 0; keep < whole.size(); keep += 97) {
    SCOPED_TRACE(keep);
    twtest::WriteFile(dir / "cut.gif", whole.substr(0, keep));
    EXPECT_EQ(tw::WholeGifFrameCount(dir / "cut.gif"), std::nullopt);
  }
  // Losing only the last byte is enough to make the file count as cut.
  twtest::WriteFile(dir / "cut.gif", whole.substr(0, whole.size() - 1));
  EXPECT_EQ(tw::WholeGifFrameCount(dir / "cut.gif"), std::nullopt);
  // A valid signature followed by text is not a whole GIF.
  twtest::WriteFile(dir / "text.gif", "GIF89a is what this says, and nothing after it");
  EXPECT_EQ(tw::WholeGifFrameCount(dir / "text.gif"), std::nullopt);
}

}  // namespace
