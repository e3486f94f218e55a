// Re-encoding video as the video page does. FFmpeg's frame threads decode
// the input and hand their frames to the converting thread, so this also
// runs under ThreadSanitizer.
#include "app/engine/convert/MCConvertTask.h"

#include "tests/app/engine/MediaFixtures.h"
#include "tests/app/engine/convert/OutputProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace tw::engine;

namespace {

// The video page writes MP4 with H.264 or HEVC.
class VideoFormats : public ::testing::TestWithParam<std::pair<int, const char*>> {};

TEST_P(VideoFormats, ReencodesBothStreamsAtTheAskedSize) {
  const std::string in = fixtures::Path("clip.mp4");
  ASSERT_FALSE(in.empty());
  const std::string out = fixtures::NewFolder() + "/out.mp4";
  MCConvertParam param;
  param.allowStreamCopy = false;
  param.videoOptions["preset"] = "ultrafast";
  param.codecIds[AVMEDIA_TYPE_VIDEO] = GetParam().first;
  param.width = 160;
  param.height = 120;
  param.useHardware = false;
  MCConvertTask task;
  ASSERT_EQ(task.Convert(in, out, param), 0) << task.GetError().where << " " << task.GetError().message;
  const probe::Output o = probe::Read(out);
  const probe::Stream* v = o.Find("video");
  const probe::Stream* a = o.Find("audio");
  ASSERT_NE(v, nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(v->codec, GetParam().second);
  EXPECT_EQ(v->width, 160);
  EXPECT_EQ(v->height, 120);
  EXPECT_EQ(v->frames, 50);
  EXPECT_EQ(a->codec, "aac");
  EXPECT_GT(probe::LumaAt(out, 1.0, 0, 0, 160, 120), 20);
}

INSTANTIATE_TEST_SUITE_P(Mp4, VideoFormats,
                         ::testing::Values(std::pair{0, "h264"}, std::pair{int{AV_CODEC_ID_HEVC}, "hevc"}),
                         [](const auto& info) { return std::string(info.param.second); });

}  // namespace
