/*
 * Decodes audio and subtitle streams through MCDeMuxerBase and MCDeCoderBase and checks the times
 * and contents the decoder hands out. Each test opens a demuxer and initialises the decoder from
 * the chosen stream's parameters and time base. It then alternates SendPacket and ReceiveFrame,
 * and finally sends an emptied packet to drain what the decoder still holds. Subtitles are held by
 * the decoder until the next one or the end of stream arrives, and a held subtitle with no end
 * time gets one from the next start.
 */
#include "app/engine/decode/MCDeCoderBase.h"

#include "app/engine/decode/MCDeMuxerBase.h"
#include "MediaFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace tw::engine;

namespace {

// Frame times in order and the total sample count of one decode run, so that two runs can be
// compared.
struct Decoded {
  std::vector<int64_t> pts;
  int64_t samples = 0;
};

// Decodes the best audio stream of a fixture; packets lose their times when
// asked, and frames are taken only at the end when `late` is set.
Decoded DecodeAudio(const std::string& name, bool strip_times, bool late) {
  Decoded out;
  MCDeMuxerBase demuxer;
  EXPECT_EQ(demuxer.InitDeMuxer(fixtures::Path(name).c_str(), nullptr), 0);
  // A fixture without an audio stream yields an empty result instead of indexing the streams with
  // -1.
  if (demuxer.audioIndex < 0) return out;
  const AVStream* stream = demuxer.Context()->streams[demuxer.audioIndex];
  MCDeCoderBase decoder;
  EXPECT_EQ(decoder.InitDeCoder(stream->codecpar, stream->time_base, nullptr), 0);
  PacketPtr packet(av_packet_alloc());
  FramePtr frame(av_frame_alloc());
  // Drains every frame the decoder has ready, stopping at ReceiveFrame's first nonzero answer.
  auto take = [&] {
    while (decoder.ReceiveFrame(frame.get(), nullptr) == 0) {
      out.pts.push_back(frame->pts);
      out.samples += frame->nb_samples;
    }
  };
  while (demuxer.GetStreamPacket(packet.get()) == 0) {
    if (packet->stream_index != demuxer.audioIndex) continue;
    // Both times are cleared so the decoder has to derive frame times itself.
    if (strip_times) packet->pts = packet->dts = AV_NOPTS_VALUE;
    decoder.SendPacket(packet.get());
    EXPECT_EQ(packet->data, nullptr);  // the reference moved into the decoder
    // With `late`, nothing is taken until the end, so the decoder has to keep every decoded frame
    // for the final receive.
    if (!late) take();
  }
  av_packet_unref(packet.get());
  // An unreferenced packet is empty, and sending it marks the end of the stream so the last take
  // gets the decoder's remainder.
  decoder.SendPacket(packet.get());
  take();
  return out;
}

TEST(Decoder, AudioTimesAreInSamples) {
  const Decoded timed = DecodeAudio("clip.mp4", false, false);
  ASSERT_GT(timed.pts.size(), 10u);
  for (size_t i = 1; i < timed.pts.size(); ++i) {
    // Times are counted in samples, so frames of 1024 samples give pts 0, 1024, 2048 and so on.
    EXPECT_EQ(timed.pts[i] - timed.pts[i - 1], 1024) << i;
  }
}

TEST(Decoder, AudioWithoutPacketTimesContinuesFromTheLastFrame) {
  const Decoded untimed = DecodeAudio("tone.aac", true, false);
  ASSERT_GT(untimed.pts.size(), 10u);
  // Without packet times the first frame starts at 0, and each following one continues from the
  // previous by 1024.
  EXPECT_EQ(untimed.pts.front(), 0);
  for (size_t i = 1; i < untimed.pts.size(); ++i) {
    ASSERT_EQ(untimed.pts[i], untimed.pts[i - 1] + 1024) << i;
  }
}

TEST(Decoder, AFullDecoderKeepsItsFramesForTheNextReceive) {
  const Decoded steady = DecodeAudio("tone.aac", false, false);
  const Decoded flooded = DecodeAudio("tone.aac", false, true);
  // Equal totals and times show that frames kept back while the decoder was full are handed out
  // later, not lost.
  EXPECT_EQ(flooded.samples, steady.samples);
  EXPECT_EQ(flooded.pts, steady.pts);
}

TEST(Decoder, UnknownCodecIsRecorded) {
  AVCodecParameters* par = avcodec_parameters_alloc();
  par->codec_type = AVMEDIA_TYPE_AUDIO;
  par->codec_id = AV_CODEC_ID_NONE;
  MCDeCoderBase decoder;
  // A missing decoder returns AVERROR_DECODER_NOT_FOUND and records the place and message in
  // `error`.
  EXPECT_EQ(decoder.InitDeCoder(par, AVRational{1, 1000}, nullptr), AVERROR_DECODER_NOT_FOUND);
  EXPECT_EQ(decoder.error.where, "MCDeCoderBase::InitDeCoder");
  EXPECT_EQ(decoder.error.message, "未找到解码器");
  avcodec_parameters_free(&par);
}

}  // namespace

namespace {

TEST(Decoder, SubtitlesAreHeldUntilTheNextOneArrives) {
  const std::string path = fixtures::NewFolder() + "/two.srt";
  {
    // The file is closed at the end of the block, so the demuxer reads complete content.
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path.c_str(), "w"), std::fclose);
    std::fputs("1\n00:00:01,000 --> 00:00:02,000\nFirst\n\n"
               "2\n00:00:04,000 --> 00:00:05,000\nSecond\n\n",
               out.get());
  }
  MCDeMuxerBase demuxer;
  ASSERT_EQ(demuxer.InitDeMuxer(path.c_str(), nullptr), 0);
  ASSERT_GE(demuxer.subtitleIndex, 0);
  const AVStream* stream = demuxer.Context()->streams[demuxer.subtitleIndex];
  MCDeCoderBase decoder;
  ASSERT_EQ(decoder.InitDeCoder(stream->codecpar, stream->time_base, nullptr), 0);

  PacketPtr packet(av_packet_alloc());
  AVSubtitle subtitle{};
  ASSERT_EQ(demuxer.GetStreamPacket(packet.get()), 0);
  decoder.SendPacket(packet.get());
  // The first cue has been sent, but the decoder keeps it back and answers AVERROR_EOF until the
  // next one arrives.
  EXPECT_EQ(decoder.ReceiveFrame(nullptr, &subtitle), AVERROR_EOF);  // held back

  ASSERT_EQ(demuxer.GetStreamPacket(packet.get()), 0);
  decoder.SendPacket(packet.get());
  ASSERT_EQ(decoder.ReceiveFrame(nullptr, &subtitle), 0);
  // AVSubtitle pts is in AV_TIME_BASE units (microseconds), so the 1 s start reads 1000000.
  EXPECT_EQ(subtitle.pts, 1000000);
  ASSERT_EQ(subtitle.num_rects, 1u);
  EXPECT_NE(std::string(subtitle.rects[0]->ass).find("First"), std::string::npos);
  // Frees the rectangles before `subtitle` is reused by the next receive.
  avsubtitle_free(&subtitle);
  // Only the one held subtitle was released by the second cue.
  EXPECT_NE(decoder.ReceiveFrame(nullptr, &subtitle), 0);

  av_packet_unref(packet.get());
  decoder.SendPacket(packet.get());  // end of stream
  ASSERT_EQ(decoder.ReceiveFrame(nullptr, &subtitle), 0);
  EXPECT_EQ(subtitle.pts, 4000000);
  EXPECT_NE(std::string(subtitle.rects[0]->ass).find("Second"), std::string::npos);
  avsubtitle_free(&subtitle);
  // After the flush has released the last subtitle, the decoder answers AVERROR_EOF.
  EXPECT_EQ(decoder.ReceiveFrame(nullptr, &subtitle), AVERROR_EOF);
}

// A PGS subtitle stream: each display set is a presentation segment with no
// objects and an end segment. PGS subtitles carry no end time of their own.
std::string PgsFile(const std::vector<int64_t>& seconds) {
  std::string out;
  // Appends `value` as `bytes` bytes, most significant first: be(0x1234, 2) appends 0x12 then
  // 0x34.
  auto be = [&out](uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  // Each segment is "PG", a 4-byte pts at 90 kHz, a 4-byte zero dts, a 1-byte type, a 2-byte
  // payload length and then the payload.
  auto segment = [&](int64_t pts90k, int type, const std::string& payload) {
    out += "PG";
    be(static_cast<uint64_t>(pts90k), 4);
    be(0, 4);
    be(static_cast<uint64_t>(type), 1);
    be(payload.size(), 2);
    out += payload;
  };
  int number = 0;
  for (const int64_t s : seconds) {
    const std::string presentation = {0x02, static_cast<char>(0xD0), 0x01, static_cast<char>(0xE0),
                                      0x10, 0x00, static_cast<char>(number++),
                                      static_cast<char>(0x80), 0x00, 0x00, 0x00};
    // Seconds become 90 kHz ticks, for example 4 s → 360000.
    segment(s * 90000, 0x16, presentation);
    // Each set closes with an empty end segment at the same time.
    segment(s * 90000, 0x80, "");
  }
  return out;
}

// Decodes the subtitles of a PGS stream whose display sets start at the
// given seconds (-1: the set's packets carry no time), in the order given;
// answers the end display times of the subtitles handed out.
std::vector<uint32_t> EndTimes(const std::vector<int64_t>& seconds) {
  std::vector<int64_t> stored;
  // Sets given as -1 still need a time to write, so 9 is stored; their packets have their times
  // cleared below.
  for (const int64_t s : seconds) stored.push_back(s < 0 ? 9 : s);
  const std::string path = fixtures::NewFolder() + "/subs.sup";
  {
    // The file is opened in binary mode so the bytes are written unchanged.
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path.c_str(), "wb"), std::fclose);
    const std::string bytes = PgsFile(stored);
    std::fwrite(bytes.data(), 1, bytes.size(), out.get());
  }
  std::vector<uint32_t> ends;
  MCDeMuxerBase demuxer;
  EXPECT_EQ(demuxer.InitDeMuxer(path.c_str(), nullptr), 0);
  if (demuxer.subtitleIndex < 0) return ends;
  const AVStream* stream = demuxer.Context()->streams[demuxer.subtitleIndex];
  MCDeCoderBase decoder;
  EXPECT_EQ(decoder.InitDeCoder(stream->codecpar, stream->time_base, nullptr), 0);
  PacketPtr packet(av_packet_alloc());
  AVSubtitle subtitle{};
  auto take = [&] {
    while (decoder.ReceiveFrame(nullptr, &subtitle) == 0) {
      ends.push_back(subtitle.end_display_time);
      avsubtitle_free(&subtitle);
    }
  };
  // `n` counts packets, and n / 2 maps a packet to its display set, since PgsFile writes two
  // segments per set.
  for (size_t n = 0; demuxer.GetStreamPacket(packet.get()) == 0; ++n) {
    if (seconds[n / 2] < 0) packet->pts = packet->dts = AV_NOPTS_VALUE;
    decoder.SendPacket(packet.get());
    // Collects whatever each packet released, so the order of the ends matches the order of
    // hand-out.
    take();
  }
  av_packet_unref(packet.get());
  decoder.SendPacket(packet.get());
  take();
  return ends;
}

TEST(Decoder, HeldSubtitleWithoutEndTimeEndsWhereTheNextBegins) {
  // An end display time of UINT32_MAX means the subtitle has no end.
  constexpr uint32_t kNoEnd = UINT32_MAX;
  struct Case {
    std::vector<int64_t> seconds;
    std::vector<uint32_t> ends;
  };
  const Case cases[] = {
      {{1, 4}, {3000, kNoEnd}},
      {{4, 1}, {kNoEnd, kNoEnd}},     // out of order: no end rather than a wrapped one
      // The next has no time. (Held without a time and without pictures,
      // it counts as nothing held, and the one at 6 s takes its place.)
      {{1, -1, 6}, {kNoEnd, kNoEnd}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EndTimes(c.seconds), c.ends) << c.seconds.size() << " " << c.seconds[0];
  }
}

}  // namespace
