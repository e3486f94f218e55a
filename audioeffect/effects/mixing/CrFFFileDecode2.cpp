/*
 * Adds decoding to the opened file. `Open` keeps the codec context and the index of one audio
 * stream. `ReadFrame` feeds that stream's packets to the decoder until a frame comes out. `Close`
 * frees the decoder before the base closes the container, and `Open` calls `Close` first, so a
 * second `Open` starts clean. While no decoder is open, the accessors answer 0 or -1.
 */
#include "audioeffect/effects/mixing/CrFFFileDecode2.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

CrFFFileDecode2::~CrFFFileDecode2() { Close(); }

int CrFFFileDecode2::Open(const std::string& path) {
  Close();
  const int result = OpenInput(path);
  if (result < 0) return result;
  AVFormatContext* format = Format();
  // A stream is skipped when it is not audio, or when its decoder is missing or fails to set up or
  // open; the loop stops at the first decoder that opens.
  for (unsigned i = 0; i < format->nb_streams && !decoder_; ++i) {
    AVStream* stream = format->streams[i];
    if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) continue;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (!ctx) continue;
    // With a thread count of 1, the decoder runs only on the calling thread.
    ctx->thread_count = 1;
    if (avcodec_parameters_to_context(ctx, stream->codecpar) < 0) {
      avcodec_free_context(&ctx);
      continue;
    }
    ctx->pkt_timebase = stream->time_base;
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
      avcodec_free_context(&ctx);
      continue;
    }
    decoder_ = ctx;
    stream_ = static_cast<int>(i);
  }
  return decoder_ ? 0 : -1;
}

void CrFFFileDecode2::Close() {
  avcodec_free_context(&decoder_);
  stream_ = -1;
  CloseInput();
}

int CrFFFileDecode2::WalkStreams(const std::function<void(int, AVStream*)>& visit) const {
  AVFormatContext* format = Format();
  if (!format) return -1;
  for (unsigned i = 0; i < format->nb_streams; ++i) visit(static_cast<int>(i), format->streams[i]);
  return 0;
}

int CrFFFileDecode2::Duration() const {
  const AVFormatContext* format = Format();
  // FFmpeg's duration is in microseconds (`AV_TIME_BASE`), so 3500000 becomes 3500; an unknown or
  // non-positive duration gives 0.
  if (!format || format->duration <= 0) return 0;
  // Milliseconds.
  return static_cast<int>(format->duration / 1000);
}

int CrFFFileDecode2::SampleRate() const { return decoder_ ? decoder_->sample_rate : 0; }
int CrFFFileDecode2::Channels() const { return decoder_ ? decoder_->ch_layout.nb_channels : 0; }
int CrFFFileDecode2::SampleFormat() const { return decoder_ ? decoder_->sample_fmt : -1; }

int CrFFFileDecode2::ReadFrame(AVFrame* frame) {
  if (!decoder_) return AVERROR_EOF;
  AVPacket* packet = av_packet_alloc();
  if (!packet) return AVERROR(ENOMEM);
  int result;
  for (;;) {
    // `EAGAIN` means the decoder wants another packet; a frame or any other error ends the loop.
    // At the end of the file, `av_read_frame`'s `AVERROR_EOF` is what gets returned.
    result = avcodec_receive_frame(decoder_, frame);
    if (result != AVERROR(EAGAIN)) break;
    result = av_read_frame(Format(), packet);
    if (result < 0) break;
    // Packets of other streams are dropped unread.
    if (packet->stream_index == stream_) {
      result = avcodec_send_packet(decoder_, packet);
      // A damaged packet is skipped; the next one may decode.
      if (result < 0 && result != AVERROR_INVALIDDATA) {
        av_packet_unref(packet);
        break;
      }
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  return result;
}
