/*
 * Decodes an APE file with FFmpeg into a 16-bit interleaved WAV through WavWriter. SetInputFile
 * records the source and rearms the run flag. ConvertToWav opens the source as APE, opens its
 * decoder and hands both to ApeDecode, which reads packets, decodes frames, converts them to S16
 * and appends them to the writer.
 */
#include "app/engine/readers/CAnalysisApe.h"

#include "app/engine/FfmpegGlobal.h"
#include "app/engine/readers/WavFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <sys/stat.h>

#include <memory>
#include <vector>

namespace tw::engine {

namespace {

// Each deleter takes the pointer by value and passes its address, because the FFmpeg free
// functions take a pointer to the pointer.
struct InputDeleter {
  void operator()(AVFormatContext* ctx) const { avformat_close_input(&ctx); }
};
struct CodecDeleter {
  void operator()(AVCodecContext* ctx) const { avcodec_free_context(&ctx); }
};
struct PacketDeleter {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameDeleter {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct SwrDeleter {
  void operator()(SwrContext* s) const { swr_free(&s); }
};

// Decodes one opened APE stream into the writer as interleaved 16-bit.
class ApeDecode {
public:
  ApeDecode(AVFormatContext* input, int stream, AVCodecContext* codec, WavWriter& wav)
      : input_(input), stream_(stream), codec_(codec), wav_(wav) {}

  bool Run(const std::atomic<bool>& running) {
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    if (!packet || !frame || !SetUpConverter()) return false;
    for (;;) {
      // The flag is checked before every packet, so clearing it stops the decode within one
      // packet.
      if (!running.load()) return false;
      const int read = av_read_frame(input_, packet.get());
      if (read == AVERROR_EOF) break;
      if (read < 0) return false;
      // Packets of other streams are dropped unsent, and Receive then finds no new frame and
      // returns true.
      const bool ours = packet->stream_index == stream_;
      const int sent = ours ? avcodec_send_packet(codec_, packet.get()) : 0;
      av_packet_unref(packet.get());
      if (sent < 0 || !Receive(frame.get())) return false;
    }
    // A null packet starts draining the decoder, and the final Convert with no input flushes the
    // samples the resampler still holds; an output with no data bytes counts as failure.
    if (avcodec_send_packet(codec_, nullptr) < 0 || !Receive(frame.get())) return false;
    return Convert(nullptr, 0) && wav_.DataBytes() > 0;
  }

private:
  bool SetUpConverter() {
    AVChannelLayout layout;
    // Input and output share the same default layout and rate, so the resampler only changes the
    // sample format to interleaved S16.
    av_channel_layout_default(&layout, codec_->ch_layout.nb_channels);
    SwrContext* raw = nullptr;
    const int result = swr_alloc_set_opts2(&raw, &layout, AV_SAMPLE_FMT_S16, codec_->sample_rate,
                                           &layout, codec_->sample_fmt, codec_->sample_rate, 0,
                                           nullptr);
    av_channel_layout_uninit(&layout);
    swr_.reset(raw);
    return result >= 0 && swr_init(swr_.get()) >= 0;
  }

  bool Receive(AVFrame* frame) {
    for (;;) {
      const int got = avcodec_receive_frame(codec_, frame);
      // EAGAIN means the decoder wants another packet and EOF means it is drained, so neither is
      // an error.
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
      if (got < 0) return false;
      // A stream that changes shape midway is not one WAV file.
      const bool same = frame->ch_layout.nb_channels == codec_->ch_layout.nb_channels &&
                        frame->sample_rate == codec_->sample_rate &&
                        frame->format == codec_->sample_fmt;
      const bool ok = same && Convert(frame->extended_data, frame->nb_samples);
      av_frame_unref(frame);
      if (!ok) return false;
    }
  }

  // Converts n samples (none to drain) and appends them.
  bool Convert(uint8_t** planes, int n) {
    const int channels = codec_->ch_layout.nb_channels;
    // This is an upper bound on what n input samples plus the buffered ones can yield; 0 means
    // there is nothing to write.
    const int room = swr_get_out_samples(swr_.get(), n);
    if (room < 0) return false;
    if (room == 0) return true;
    buffer_.resize(static_cast<size_t>(room) * channels);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(buffer_.data())};
    const int got = swr_convert(swr_.get(), out, room, const_cast<const uint8_t**>(planes), n);
    if (got < 0) return false;
    // Only the frames actually produced are appended, got * channels * 2 bytes: 1152 stereo frames
    // give 4608 bytes.
    return wav_.Append(buffer_.data(), static_cast<size_t>(got) * channels * sizeof(int16_t));
  }

  AVFormatContext* input_;
  int stream_;
  AVCodecContext* codec_;
  WavWriter& wav_;
  std::unique_ptr<SwrContext, SwrDeleter> swr_;
  std::vector<int16_t> buffer_;
};

}  // namespace

int CAnalysisApe::SetInputFile(const char* path) {
  source_ = path ? path : "";
  // Rearms the flag so a conversion that was stopped before can run again for the new source.
  running_ = true;
  return 0;
}

bool CAnalysisApe::ConvertToWav(const char* wav_path) {
  if (!wav_path || !*wav_path) return false;
  struct stat st {};
  // Only a regular file: FFmpeg would wait forever on a pipe.
  if (stat(source_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  EnsureFfmpegRegistered();
  const AVInputFormat* ape = av_find_input_format("ape");
  AVFormatContext* raw = nullptr;
  // The format is forced to APE instead of being probed.
  if (!ape || avformat_open_input(&raw, source_.c_str(), ape, nullptr) < 0) return false;
  std::unique_ptr<AVFormatContext, InputDeleter> input(raw);
  if (avformat_find_stream_info(input.get(), nullptr) < 0) return false;
  const int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (stream < 0 || input->streams[stream]->codecpar->codec_id != AV_CODEC_ID_APE) return false;
  const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_APE);
  std::unique_ptr<AVCodecContext, CodecDeleter> codec(avcodec_alloc_context3(decoder));
  if (!decoder || !codec ||
      avcodec_parameters_to_context(codec.get(), input->streams[stream]->codecpar) < 0) {
    return false;
  }
  codec->pkt_timebase = input->streams[stream]->time_base;
  if (avcodec_open2(codec.get(), decoder, nullptr) < 0) return false;
  const int channels = codec->ch_layout.nb_channels;
  // Channel counts outside 1 to 32 and a zero rate are refused before any output file is made.
  if (channels < 1 || channels > 32 || codec->sample_rate < 1) return false;

  WavWriter wav;
  if (!wav.Open(wav_path)) return false;
  // Short-circuit order means Finish runs only when Run succeeded and the flag is still set.
  ApeDecode decode(input.get(), stream, codec.get(), wav);
  // The writer removes its file unless it was finished.
  return decode.Run(running_) && running_.load() && wav.Finish(channels, codec->sample_rate);
}

}  // namespace tw::engine
