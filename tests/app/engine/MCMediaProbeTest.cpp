#include "app/engine/MCMediaProbe.h"

#include "app/engine/MediaText.h"
#include "MediaFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

std::unique_ptr<MCMediaInfo> ProbeFixture(const std::string& name) {
  const std::string path = fixtures::Path(name);
  EXPECT_FALSE(path.empty()) << name;
  MCMediaProbe probe;
  return std::unique_ptr<MCMediaInfo>(probe.Probe(path.c_str()));
}

TEST(MediaProbe, Mp4ContainerStreamsAndTags) {
  auto info = ProbeFixture("clip.mp4");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->formatName, L"mov,mp4,m4a,3gp,3g2,mj2");
  EXPECT_EQ(info->formatNameList.size(), 6u);
  EXPECT_EQ(info->tags.formatNames.size(), 6u);
  EXPECT_NEAR(info->duration, 2.0, 0.1);
  EXPECT_EQ(info->fileSize,
            static_cast<int64_t>(std::filesystem::file_size(fixtures::Path("clip.mp4"))));
  EXPECT_TRUE(info->hasVideo);
  EXPECT_TRUE(info->hasAudio);
  EXPECT_FALSE(info->hasSubtitle);

  EXPECT_EQ(info->bestVideo.width, 320);
  EXPECT_EQ(info->bestVideo.resolution, L"320x240");
  EXPECT_EQ(info->bestVideo.codecName, L"h264");
  EXPECT_EQ(info->bestVideo.frameRate.num, 25);
  EXPECT_EQ(info->bestVideo.frameRate.den, 1);
  EXPECT_EQ(info->bestVideo.frameCount, 50);
  EXPECT_GT(info->bestVideo.bitRate, 0);
  EXPECT_EQ(info->bestVideo.streamTags.count("rotate"), 0u);

  EXPECT_EQ(info->bestAudio.sampleRate, 44100);
  EXPECT_EQ(info->bestAudio.channels, 2);
  EXPECT_EQ(info->bestAudio.codecName, "aac");
  EXPECT_GT(info->bestAudio.bitRate, 50);
  EXPECT_NEAR(info->bestAudio.duration, 2.0, 0.1);
  EXPECT_EQ(info->bestAudio.streamTags["language"], "eng");
  EXPECT_EQ(info->tags.tags[L"TITLE"], L"Clip");
  EXPECT_EQ(info->tags.tags[L"LANGUAGE"], L"eng");  // from the audio stream
}

TEST(MediaProbe, RotationBecomesATag) {
  auto info = ProbeFixture("rotated.mp4");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->bestVideo.streamTags["rotate"], "90.000000");
}

TEST(MediaProbe, EveryStreamIsListed) {
  auto info = ProbeFixture("three.mkv");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->formatNameList.size(), 2u);  // matroska,webm
  EXPECT_EQ(info->videoStreams.size(), 1u);
  ASSERT_EQ(info->audioStreams.size(), 2u);
  EXPECT_EQ(info->audioStreams[0].sampleRate, 44100);
  EXPECT_EQ(info->audioStreams[1].sampleRate, 48000);
  EXPECT_EQ(info->audioStreams[1].streamIndex, 2);
  EXPECT_EQ(info->bestAudio.codecName, "vorbis");
  // Container and stream both carry a title: the stream's wins.
  EXPECT_EQ(info->tags.tags[L"TITLE"], L"Voice");
}

TEST(MediaProbe, RawAacIsTimedFromItsFrames) {
  auto info = ProbeFixture("tone.aac");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->formatName, L"aac");
  // 3 s of audio in 1024-sample frames, plus the encoder's priming frame.
  EXPECT_NEAR(info->duration, 3.0, 0.1);
  EXPECT_EQ(static_cast<int64_t>(info->duration * 1000000 + 0.5) % 23220, 0);
}

TEST(MediaProbe, Mp3TagsInUtf8AndGbk) {
  auto info = ProbeFixture("tagged.mp3");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->tags.tags[L"TITLE"], L"中文标题");
  EXPECT_EQ(info->tags.tags[L"ALBUM"], L"中文");
}

TEST(MediaProbe, SwfTakesTheMediaInfoDuration) {
  auto info = ProbeFixture("clip.swf");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->formatName, L"swf");
  EXPECT_DOUBLE_EQ(info->duration, 2.0);
}

TEST(MediaProbe, TransportStreamNameStillProbes) {
  auto info = ProbeFixture("notts.ts");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->formatName, L"mp3");
  EXPECT_TRUE(info->hasAudio);
}

TEST(MediaProbe, UnusableInputsGiveNothing) {
  EXPECT_EQ(ProbeFixture("data.mov"), nullptr);
  EXPECT_EQ(ProbeFixture("cut.mp4"), nullptr);
  MCMediaProbe probe;
  EXPECT_EQ(probe.Probe(nullptr), nullptr);
  EXPECT_EQ(probe.Probe("/no/such/file.mp4"), nullptr);
}

TEST(MediaProbe, ClearedKeepRunningAbortsTheProbe) {
  MCMediaProbe probe;
  probe.keepRunning = 0;
  EXPECT_EQ(probe.Probe(fixtures::Path("clip.mp4").c_str()), nullptr);
  EXPECT_EQ(probe.demuxer->error.code, AVERROR_EXIT);
}

}  // namespace
