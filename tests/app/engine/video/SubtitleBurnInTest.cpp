/*
 * Runs whole conversions through MCConvertTask on a generated black clip to check subtitle
 * handling. An external subtitle file must be burnt in even when its path contains filter syntax,
 * and a missing file or one without subtitles is an error. Embedded text subtitles are burnt at
 * their cue time when burnSubtitles is set, and otherwise travel as a stream into Matroska.
 * RenderSubtitleCanvas is checked painting bitmap rectangles onto a canvas frame. Burning is
 * detected from the average luma of the picture's bottom 80 rows.
 */
#include "app/engine/convert/MCConvertTask.h"
#include "app/engine/convert/MCStateMachine.h"
#include "app/engine/video/MCVideoFilter.h"
#include "tests/app/engine/MediaFixtures.h"
#include "tests/app/engine/convert/ConvertTestParams.h"
#include "tests/app/engine/convert/OutputProbe.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace tw::engine;

namespace {

std::string BlackVideo() {
  // The clip is made once per process by the static initializer. An empty path means ffmpeg
  // failed, and callers check for it.
  static const std::string path = [] {
    const std::string p = fixtures::NewFolder() + "/black.mp4";
    return fixtures::RunFfmpeg("-f lavfi -i color=black:size=320x240:rate=10:duration=2 -c:v libx264 -pix_fmt yuv420p " + p) ? p : "";
  }();
  return path;
}

using convtest::Software;

// Average luma at one second over the 320x80 strip from row 160, the lowest third of the 320x240
// clip.
double SubtitleArea(const std::string& path) { return probe::LumaAt(path, 1.0, 0, 160, 320, 80); }

TEST(SubtitleBurnIn, PathWithFilterSyntaxIsReadAsAFile) {
  const std::string in = BlackVideo();
  ASSERT_FALSE(in.empty());
  const std::string folder = fixtures::NewFolder();
  // Each of these characters ends an option, a filter or a chain in a
  // filter text.
  const std::string srt = folder + "/we:ird'na,me[1];x.srt";
  FILE* f = std::fopen(srt.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("1\n00:00:00,000 --> 00:00:02,000\nWWWWWWWWWWWWWWW\n\n", f);
  std::fclose(f);
  const std::string plain = folder + "/plain.mp4";
  const std::string burnt = folder + "/burnt.mp4";
  MCConvertTask a;
  ASSERT_EQ(a.Convert(in, plain, Software()), 0);
  MCConvertParam p = Software();
  p.effects.subtitleFile = srt;
  MCConvertTask b;
  ASSERT_EQ(b.Convert(in, burnt, p), 0) << b.GetError().where << " " << b.GetError().message;
  // The plain conversion stays near the black level in that strip.
  EXPECT_LT(SubtitleArea(plain), 20);
  // Black is luma 16; the white text lifts the average of the strip.
  EXPECT_GT(SubtitleArea(burnt), SubtitleArea(plain) + 2);
}

TEST(SubtitleBurnIn, MissingFileOrStreamIsAnError) {
  const std::string in = BlackVideo();
  const std::string folder = fixtures::NewFolder();
  MCConvertParam p = Software();
  p.effects.subtitleFile = folder + "/absent.srt";
  MCConvertTask task;
  EXPECT_LT(task.Convert(in, folder + "/o.mp4", p), 0);
  // A failed conversion leaves no output file behind.
  EXPECT_FALSE(probe::Exists(folder + "/o.mp4"));
  // A file without any subtitle stream.
  p.effects.subtitleFile = in;
  MCConvertTask again;
  // The file opens but has no subtitle stream, so this error is reported from the filter setup.
  EXPECT_EQ(again.Convert(in, folder + "/o2.mp4", p), AVERROR_STREAM_NOT_FOUND);
  EXPECT_EQ(again.GetError().where, "MCImageConvertBase::ConfigureFilter");
}

// A Matroska copy of the black video with one ASS cue of wide text;
// `extra` goes before the output name.
std::string WithCue(const std::string& folder, const char* cue, const std::string& extra = "") {
  const std::string srt = folder + "/s.srt";
  FILE* f = std::fopen(srt.c_str(), "w");
  if (!f) return "";
  std::fprintf(f, "1\n%s\nWWWWWWWWWWWWWWW\n\n", cue);
  std::fclose(f);
  const std::string in = folder + "/with_subs.mkv";
  const std::string args = "-i " + BlackVideo() + " -i " + srt + " -map 0 -map 1 -c:v copy -c:s ass ";
  // Returns an empty path when ffmpeg fails, and callers assert on it.
  return fixtures::RunFfmpeg(args + extra + " " + in) ? in : "";
}

// Burnt where the output cannot carry them, shown from 0.5 s to 1.5 s of the
// picture; also when the source's clock starts late, as in transport
// streams, for the cue keeps its place relative to the picture.
TEST(SubtitleBurnIn, EmbeddedTextSubtitlesAreBurntAtTheirTime) {
  // The second pass shifts every timestamp in the container by 5 s.
  for (const char* extra : {"", "-output_ts_offset 5"}) {
    const std::string folder = fixtures::NewFolder();
    const std::string in = WithCue(folder, "00:00:00,500 --> 00:00:01,500", extra);
    ASSERT_FALSE(in.empty()) << extra;
    MCConvertParam p = Software();
    p.burnSubtitles = true;
    const std::string out = folder + "/out.mp4";
    MCConvertTask task;
    ASSERT_EQ(task.Convert(in, out, p), 0) << extra << " " << task.GetError().message;
    // The MP4 output carries no subtitle stream, so the cue must appear in the picture.
    EXPECT_EQ(probe::Read(out).Find("subtitle"), nullptr) << extra;
    EXPECT_GT(SubtitleArea(out), 18) << extra;
    // At 1.8 s the cue that ended at 1.5 s must be gone, so the strip is dark again.
    EXPECT_LT(probe::LumaAt(out, 1.8, 0, 160, 320, 80), 18) << extra;
  }
}

TEST(SubtitleStreams, TextSubtitlesTravelAsAStreamWhereTheContainerTakesThem) {
  const std::string folder = fixtures::NewFolder();
  const std::string srt = folder + "/s.srt";
  FILE* f = std::fopen(srt.c_str(), "w");
  std::fputs("1\n00:00:00,500 --> 00:00:01,500\nHello\n\n", f);
  std::fclose(f);
  const std::string in = folder + "/with_subs.mkv";
  ASSERT_TRUE(fixtures::RunFfmpeg("-i " + BlackVideo() + " -i " + srt + " -map 0 -map 1 -c:v copy -c:s ass " + in));
  const std::string out = folder + "/out.mkv";
  MCConvertTask task;
  ASSERT_EQ(task.Convert(in, out, Software()), 0) << task.GetError().message;
  const probe::Output o = probe::Read(out);
  const probe::Stream* s = o.Find("subtitle");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->codec, "ass");
  // The cue's start of 0.5 s survives the copy into the Matroska output.
  EXPECT_NEAR(s->firstTime, 0.5, 0.05);
}

TEST(RenderSubtitleCanvas, PaintsPaletteColoursAndSkipsOverflowingRectangles) {
  // Row 0 of the bitmap is {0, 1} and row 1 is {1, 0}; palette index 0 is all zero.
  uint8_t pixels[4] = {0, 1, 1, 0};
  uint32_t palette[2] = {0x00000000u, 0xFFFF0000u};
  AVSubtitleRect inside{};
  inside.type = SUBTITLE_BITMAP;
  inside.x = 1;
  inside.y = 1;
  inside.w = 2;
  inside.h = 2;
  inside.data[0] = pixels;
  inside.data[1] = reinterpret_cast<uint8_t*>(palette);
  inside.linesize[0] = 2;
  AVSubtitleRect outside = inside;
  // At x = 7 a rectangle 2 wide overruns the 8-wide canvas, so the whole rectangle is skipped.
  outside.x = 7;
  AVSubtitleRect* rects[2] = {&inside, &outside};
  AVSubtitle sub{};
  sub.num_rects = 2;
  sub.rects = rects;
  sub.pts = 3000000;
  sub.start_display_time = 0;
  sub.end_display_time = UINT32_MAX;
  FramePtr canvas(av_frame_alloc());
  ASSERT_EQ(RenderSubtitleCanvas(MCCanvasSize{8, 4}, &sub, canvas.get()), 0);
  auto pixel = [&](int x, int y) {
    return reinterpret_cast<uint32_t*>(canvas->data[0] + y * canvas->linesize[0])[x];
  };
  // (2,1) is bitmap cell (1,0), index 1, while (1,1) is cell (0,0), index 0.
  EXPECT_EQ(pixel(2, 1), 0xFFFF0000u);
  EXPECT_EQ(pixel(1, 1), 0u);
  EXPECT_EQ(pixel(7, 1), 0u);
  EXPECT_EQ(canvas->pts, 3000000);
  // A subtitle without end is shown for half a second.
  EXPECT_EQ(canvas->pkt_duration, 500000);
  // The endless end time is rewritten to 500 ms, and the duration matches in pts units: 500000
  // beside a pts of 3000000.
  EXPECT_EQ(sub.end_display_time, 500u);
  sub.rects = nullptr;
  sub.num_rects = 0;
}

}  // namespace
