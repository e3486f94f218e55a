#include "app/engine/convert/MCConvertTask.h"
#include "tests/app/engine/MediaFixtures.h"
#include "tests/app/engine/convert/ConvertTestParams.h"
#include "tests/app/engine/convert/OutputProbe.h"

#include <gtest/gtest.h>

namespace {

// An odd size rounds down to the even one the encoder needs; a picture
// whose shape barely changes fills it, with no black columns at the sides.
TEST(MCImageConvertBase, OddSizeIsScaledToTheEvenSizeWithoutBars) {
  const std::string folder = fixtures::NewFolder();
  const std::string in = folder + "/odd.mp4";
  ASSERT_TRUE(fixtures::RunFfmpeg("-f lavfi -i color=white:size=853x479:rate=5:duration=1 -c:v libx264 -pix_fmt yuv444p " + in));
  const std::string out = folder + "/out.mp4";
  MCConvertTask task;
  ASSERT_EQ(task.Convert(in, out, convtest::Software()), 0) << task.GetError().message;
  const probe::Output o = probe::Read(out);
  const probe::Stream* v = o.Find("video");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->width, 852);
  EXPECT_EQ(v->height, 478);
  EXPECT_GT(probe::LumaAt(out, 0.5, 0, 0, 1, 478), 200);
  EXPECT_GT(probe::LumaAt(out, 0.5, 851, 0, 1, 478), 200);
}

// A real change of shape still keeps the picture's proportions.
TEST(MCImageConvertBase, OtherShapesAreFittedBetweenBars) {
  const std::string folder = fixtures::NewFolder();
  const std::string in = folder + "/wide.mp4";
  ASSERT_TRUE(fixtures::RunFfmpeg("-f lavfi -i color=white:size=320x120:rate=5:duration=1 -c:v libx264 -pix_fmt yuv420p " + in));
  const std::string out = folder + "/out.mp4";
  MCConvertParam p = convtest::Software();
  p.width = 320;
  p.height = 240;
  MCConvertTask task;
  ASSERT_EQ(task.Convert(in, out, p), 0) << task.GetError().message;
  EXPECT_LT(probe::LumaAt(out, 0.5, 0, 0, 320, 40), 30);
  EXPECT_GT(probe::LumaAt(out, 0.5, 0, 100, 320, 40), 200);
}

}  // namespace
