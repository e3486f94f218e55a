// The optimiser's options as strings, from the settings and the source.
#include "app/modules/imagegif/gif/GifOptions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/base/TextCodec.h"
#include "tests/support/TestFiles.h"

using namespace tw::modules::imagegif;

namespace {

// From the table, level 0 always gives 32 colours, level 1 gives 64 only at 7 bits, and level 2
// gives 32, 64 or 128 for 5, 6 or 7 bits; level 3, or fewer than 5 bits, gives 0, which drops the
// --colors option.
TEST(GifOptions, ColorCountByLevelAndTableSize) {
  struct Case {
    int level, bits, colors;
  } cases[] = {
      {0, 5, 32}, {0, 6, 32}, {0, 7, 32}, {1, 5, 32}, {1, 6, 32}, {1, 7, 64}, {2, 5, 32}, {2, 6, 64},
      {2, 7, 128}, {3, 7, 0}, {3, 5, 0}, {0, 4, 0}, {2, 4, 0}, {2, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(GifColorCount(c.level, c.bits), c.colors) << c.level << "/" << c.bits;
}

// The side is scaled by the percentage and floored at 1: 300 at 50 gives 150, 100 at 33 gives 33,
// and 0 gives 1.
TEST(GifOptions, TargetSides) {
  EXPECT_EQ(GifTargetSide(1, 50), 1);
  EXPECT_EQ(GifTargetSide(300, 50), 150);
  EXPECT_EQ(GifTargetSide(200, 50), 100);
  EXPECT_EQ(GifTargetSide(100, 33), 33);
  EXPECT_EQ(GifTargetSide(0, 100), 1);
  EXPECT_EQ(GifTargetSide(65535, 100), 65535);
}

// Read as four bytes per pixel times the third argument, the cases fall either side of 2^30:
// 800·600·500·4 = 960,000,000 passes, while 600 gives 1,152,000,000 and fails; huge sides fail
// without overflowing.
TEST(GifOptions, UnoptimiseOnlyBelowOneGibibyte) {
  EXPECT_FALSE(GifUnoptimise(800, 600, 600));
  EXPECT_TRUE(GifUnoptimise(800, 600, 500));
  EXPECT_TRUE(GifUnoptimise(800, 600, 0));
  EXPECT_FALSE(GifUnoptimise(1, 1, std::int64_t{1} << 30));
  EXPECT_FALSE(GifUnoptimise(2147483647, 2147483647, 1));
}

// Order: gifsicle, -U only when unoptimising, --resize WxH, input, --colors=N only when nonzero,
// -O3, -o output; a path starting with '-' gets a "./" prefix so it is not read as an option.
TEST(GifOptions, ArgumentVectors) {
  GifArgsInput in{"/a/in.gif", "/b/out.gif", 150, 100, 64, true};
  EXPECT_EQ(BuildGifArgs(in), (std::vector<std::string>{"gifsicle", "-U", "--resize", "150x100", "/a/in.gif",
                                                         "--colors=64", "-O3", "-o", "/b/out.gif"}));
  in.colors = 0;
  in.unoptimise = false;
  EXPECT_EQ(BuildGifArgs(in),
            (std::vector<std::string>{"gifsicle", "--resize", "150x100", "/a/in.gif", "-O3", "-o", "/b/out.gif"}));
  in.input = "-rm.gif";
  in.output = "--help";
  EXPECT_EQ(BuildGifArgs(in)[3], "./-rm.gif");
  EXPECT_EQ(BuildGifArgs(in).back(), "./--help");
}

TEST(GifOptions, ColorSizeBitsFromTheScreenDescriptor) {
  twtest::TempDir dir;
  // Byte 10 is the screen descriptor's packed field; its low three bits give the table size, 0xF5
  // & 7 = 5.
  twtest::WriteFile(dir / "a.gif", std::string("GIF89a\x10\x00\x10\x00", 10) + std::string(1, '\xF5') + "xx");
  EXPECT_EQ(ReadGifColorSizeBits(tw::Utf8ToWideLossy(dir / "a.gif")), 5);
  twtest::WriteFile(dir / "short.gif", "GIF89a");
  // A short, missing or blocking file gives the fallback 7.
  EXPECT_EQ(ReadGifColorSizeBits(tw::Utf8ToWideLossy(dir / "short.gif")), 7);
  EXPECT_EQ(ReadGifColorSizeBits(tw::Utf8ToWideLossy(dir / "missing.gif")), 7);
  // A FIFO must not block the worker.
  ASSERT_EQ(::mkfifo((dir / "fifo.gif").c_str(), 0600), 0);
  EXPECT_EQ(ReadGifColorSizeBits(tw::Utf8ToWideLossy(dir / "fifo.gif")), 7);
}

}  // namespace
