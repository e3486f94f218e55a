/*
 * Opens fixture and generated media through MCDeMuxerBase and checks the input format and streams
 * it picks, how it fails and records a failure, and how it reads, seeks and hands out cover
 * pictures. The file name is tried first, with transport-stream style names mapped to a demuxer
 * name. Detection by content is the fallback when that format does not fit. A failure leaves a
 * code, a place and a message in the demuxer's `error`, from which MCErrorCause derives a cause.
 */
#include "app/engine/decode/MCDeMuxerBase.h"

#include "MediaFixtures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace tw::engine;

namespace {

TEST(DeMuxer, MapsTransportStreamNames) {
  // Transport-stream names map to "mpegts", "mpeg" to "mpg" and "wma" to "wmv", while any other
  // name comes back unchanged.
  EXPECT_EQ(MapTransportStreamName("ts"), "mpegts");
  EXPECT_EQ(MapTransportStreamName("m2ts"), "mpegts");
  EXPECT_EQ(MapTransportStreamName("mts"), "mpegts");
  EXPECT_EQ(MapTransportStreamName("mpeg"), "mpg");
  EXPECT_EQ(MapTransportStreamName("wma"), "wmv");
  EXPECT_EQ(MapTransportStreamName("mp4"), "mp4");
}

TEST(DeMuxer, TransportStreamNameWithOtherContentFallsBackToDetection) {
  // notts.ts holds MP3 content under a .ts name, so detection has to win and the file opens as MP3
  // with audio only.
  const std::string path = fixtures::Path("notts.ts");
  ASSERT_FALSE(path.empty());
  MCDeMuxerBase demuxer;
  ASSERT_EQ(demuxer.InitDeMuxer(path.c_str(), nullptr), 0);
  EXPECT_STREQ(demuxer.Context()->iformat->name, "mp3");
  EXPECT_GE(demuxer.audioIndex, 0);
  EXPECT_EQ(demuxer.videoIndex, -1);
}

// ".ykv" names are opened as transport streams first, and by their content
// when that finds nothing.
TEST(DeMuxer, YkvNamesOpenAsTransportStreamsOrByContent) {
  const std::string folder = fixtures::NewFolder();
  // One .ykv file is a real transport stream made with ffmpeg, and the other is the MP3 fixture
  // renamed.
  ASSERT_TRUE(fixtures::RunFfmpeg("-f lavfi -i sine=duration=1 -c:a mp2 -f mpegts " + folder + "/stream.ykv"));
  std::filesystem::copy_file(fixtures::Path("notts.ts"), folder + "/song.ykv");
  const struct {
    const char* name;
    const char* format;
  } cases[] = {{"stream.ykv", "mpegts"}, {"song.ykv", "mp3"}};
  for (const auto& c : cases) {
    MCDeMuxerBase demuxer;
    ASSERT_EQ(demuxer.InitDeMuxer((folder + "/" + c.name).c_str(), nullptr), 0) << c.name;
    EXPECT_STREQ(demuxer.Context()->iformat->name, c.format);
    EXPECT_GE(demuxer.audioIndex, 0) << c.name;
  }
}

// A video stream whose sample entry names HEVC by a tag the container does
// not map is taken as HEVC.
TEST(DeMuxer, HevcTagsWithoutACodecAreRepaired) {
  std::string bytes;
  {
    std::ifstream in(fixtures::Path("clip.mp4"), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Finds the first "avc1" after "stsd", the sample entry's four-character tag. Replacing exactly
  // four bytes keeps every box size valid.
  const auto entry = bytes.find("avc1", bytes.find("stsd"));
  ASSERT_NE(entry, std::string::npos);
  const std::string folder = fixtures::NewFolder();
  for (const char* tag : {"HEVC", "H265"}) {
    std::string patched = bytes;
    patched.replace(entry, 4, tag);
    const std::string path = folder + "/" + tag + ".mp4";
    // The temporary stream is flushed and closed at the end of the statement, before the file is
    // opened.
    std::ofstream(path, std::ios::binary) << patched;
    MCDeMuxerBase demuxer;
    ASSERT_EQ(demuxer.InitDeMuxer(path.c_str(), nullptr), 0) << tag;
    ASSERT_GE(demuxer.videoIndex, 0) << tag;
    EXPECT_EQ(demuxer.Context()->streams[demuxer.videoIndex]->codecpar->codec_id, AV_CODEC_ID_HEVC) << tag;
  }
}

TEST(DeMuxer, OnlyRegularFilesAreOpened) {
  const std::string folder = fixtures::NewFolder();
  const std::string fifo = folder + "/pipe.mp3";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // no writer: an open would wait for ever
  // A FIFO and a folder are both refused with EINVAL before any open, so no context is left
  // behind.
  for (const std::string& path : {fifo, folder}) {
    MCDeMuxerBase demuxer;
    EXPECT_EQ(demuxer.InitDeMuxer(path.c_str(), nullptr), AVERROR(EINVAL)) << path;
    EXPECT_EQ(demuxer.error.where, "MCDeMuxerBase::InitDeMuxer");
    EXPECT_EQ(demuxer.Context(), nullptr);
  }
}

// What a source that cannot be opened is, in the causes every page words
// alike: a folder is no file to read, words under a media name are no known
// format, a media file cut before its index is damaged.
TEST(DeMuxer, SourcesThatCannotBeOpenedNameTheirCause) {
  const std::string folder = fixtures::NewFolder();
  const std::string named = folder + "/folder.mp4";
  std::filesystem::create_directory(named);
  const std::string words = folder + "/notes.mp3";
  std::ofstream(words) << "Just some words, no sound at all.\n";
  const std::string cut = fixtures::Path("cut.mp4");
  ASSERT_FALSE(cut.empty());
  const struct {
    std::string path;
    tw::core::FailCause cause;
  } cases[] = {{named, tw::core::FailCause::FileAccess},
               {words, tw::core::FailCause::Unreadable},
               {cut, tw::core::FailCause::Damaged}};
  for (const auto& c : cases) {
    MCDeMuxerBase demuxer;
    EXPECT_LT(demuxer.InitDeMuxer(c.path.c_str(), nullptr), 0) << c.path;
    // The recorded error alone must be enough for MCErrorCause to tell the three causes apart.
    EXPECT_EQ(MCErrorCause(demuxer.error), c.cause) << c.path;
  }
}

TEST(DeMuxer, FailuresAreRecordedWithTheirPlace) {
  MCDeMuxerBase demuxer;
  // A null path gives EINVAL and a missing file gives ENOENT, and each records its message; the
  // second also records the place.
  EXPECT_EQ(demuxer.InitDeMuxer(nullptr, nullptr), AVERROR(EINVAL));
  EXPECT_EQ(demuxer.error.message, "无效参数");
  EXPECT_EQ(demuxer.InitDeMuxer("/no/such/file.mp4", nullptr), AVERROR(ENOENT));
  EXPECT_EQ(demuxer.error.where, "MCDeMuxerBase::InitDeMuxer");
  EXPECT_EQ(demuxer.error.message, "未找到对应文件或文件夹");
  AVPacket* packet = av_packet_alloc();
  EXPECT_EQ(demuxer.GetStreamPacket(packet), 0);  // no input
  av_packet_free(&packet);
}

TEST(DeMuxer, OptionsAreFreedAndOwnOnesKept) {
  const std::string path = fixtures::Path("clip.mp4");
  AVDictionary* options = nullptr;
  av_dict_set(&options, "probesize", "5000000", 0);
  MCDeMuxerBase demuxer;
  ASSERT_EQ(demuxer.InitDeMuxer(path.c_str(), &options), 0);
  // The demuxer consumes the options dictionary and leaves the caller's pointer null after a
  // successful open.
  EXPECT_EQ(options, nullptr);
  EXPECT_GE(demuxer.videoIndex, 0);
  EXPECT_GE(demuxer.audioIndex, 0);
}

TEST(DeMuxer, ClearedRunFlagAbortsTheOpen) {
  const std::string path = fixtures::Path("clip.mp4");
  // A run flag of 0 asks to stop, so the open is abandoned with AVERROR_EXIT; SetInterrupt does
  // the same without a flag.
  std::atomic<uint8_t> run{0};
  MCDeMuxerBase demuxer;
  demuxer.SetRunFlag(&run);
  EXPECT_EQ(demuxer.InitDeMuxer(path.c_str(), nullptr), AVERROR_EXIT);
  EXPECT_EQ(demuxer.error.message, "接收到退出请求");
  MCDeMuxerBase other;
  other.SetInterrupt();
  EXPECT_EQ(other.InitDeMuxer(path.c_str(), nullptr), AVERROR_EXIT);
}

TEST(DeMuxer, ReadsPacketsToTheEndAndSeeksBack) {
  const std::string path = fixtures::Path("clip.mp4");
  MCDeMuxerBase demuxer;
  ASSERT_EQ(demuxer.InitDeMuxer(path.c_str(), nullptr), 0);
  AVPacket* packet = av_packet_alloc();
  int count = 0;
  int result = 0;
  while ((result = demuxer.GetStreamPacket(packet)) == 0) {
    EXPECT_NE(packet->pts, AV_NOPTS_VALUE);
    ++count;
  }
  // Reaching the end records AVERROR_EOF as the code but leaves `where` empty, so the end of file
  // is not recorded as a failure place.
  EXPECT_EQ(result, AVERROR_EOF);
  EXPECT_EQ(demuxer.error.code, AVERROR_EOF);
  EXPECT_TRUE(demuxer.error.where.empty());
  EXPECT_GT(count, 50);
  // A seek back to 0 after the end lets reading resume with a packet.
  EXPECT_GE(demuxer.SeekStream(-1, 0, true), 0);
  EXPECT_EQ(demuxer.GetStreamPacket(packet), 0);
  EXPECT_EQ(demuxer.GetAttachedPic(packet), 0);  // none in this file
  av_packet_free(&packet);
}

// Ogg and transport streams seek back to their first packet.
TEST(DeMuxer, SeekToStartReturnsToTheFirstPacket) {
  const std::string folder = fixtures::NewFolder();
  for (const char* name : {"tone.ogg", "tone.ts"}) {
    const std::string path = folder + "/" + name;
    // ffmpeg picks the Ogg or transport-stream muxer from the extension for a two-second sine.
    ASSERT_TRUE(fixtures::RunFfmpeg("-f lavfi -i sine=duration=2 " + path));
    MCDeMuxerBase demuxer;
    ASSERT_EQ(demuxer.InitDeMuxer(path.c_str(), nullptr), 0) << name;
    AVPacket* packet = av_packet_alloc();
    ASSERT_EQ(demuxer.GetStreamPacket(packet), 0) << name;
    const int64_t first = packet->pts;
    const int64_t first_pos = packet->pos;
    while (demuxer.GetStreamPacket(packet) == 0) {
    }
    EXPECT_GE(demuxer.SeekStream(-1, 0, true), 0) << name;
    ASSERT_EQ(demuxer.GetStreamPacket(packet), 0) << name;
    // The same pts and byte position as the first read show that the seek landed on the very first
    // packet.
    EXPECT_EQ(packet->pts, first) << name;
    EXPECT_EQ(packet->pos, first_pos) << name;
    av_packet_free(&packet);
  }
}

TEST(DeMuxer, HandsOutTheCoverPicture) {
  const std::string path = fixtures::Path("cover.mp3");
  ASSERT_FALSE(path.empty());
  MCDeMuxerBase demuxer;
  ASSERT_EQ(demuxer.InitDeMuxer(path.c_str(), nullptr), 0);
  AVPacket* packet = av_packet_alloc();
  // The cover fixture's attached picture is handed out as a packet of more than 100 bytes.
  EXPECT_EQ(demuxer.GetAttachedPic(packet), 0);
  EXPECT_GT(packet->size, 100);
  // A JPEG starts with its start-of-image marker.
  ASSERT_NE(packet->data, nullptr);
  EXPECT_EQ(packet->data[0], 0xFF);
  EXPECT_EQ(packet->data[1], 0xD8);
  av_packet_free(&packet);
}

}  // namespace
