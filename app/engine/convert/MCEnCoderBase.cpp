/*
 * Opens FFmpeg encoders and turns frames or subtitles into packets. InitEnCoder picks the codec,
 * fills a context through FillContext, adds the codec settings, keeps a copy of the final options
 * and opens the codec; the stream-copy variant stops after filling. Callers alternate SendFrame,
 * which hands a frame to the encoder or holds one subtitle, with EnCodeFrame, which pulls a packet
 * from the encoder or encodes the held subtitle once per pass into a 1 MiB buffer. Both share
 * lastPts, which turns away input that does not move forward, and record failures other than
 * EAGAIN and EOF in error.
 */
#include "app/engine/convert/MCEnCoderBase.h"
#include "app/engine/convert/EncoderSetup.h"

#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
}

namespace tw::engine {

namespace {

constexpr const char* kInitPlace = "MCEnCoderBase::InitEnCoder";
constexpr int kSubtitleBufferSize = 1 << 20;

void ClearSubtitle(AVSubtitle& subtitle) {
  avsubtitle_free(&subtitle);
  subtitle = AVSubtitle{};
}

// Example: NaN or infinity gives 0, 1.5 gives 1, -2 gives -1.
float SafeSample(float v) {
  if (!std::isfinite(v)) return 0.0f;
  if (v < -1.0f) return -1.0f;
  if (v > 1.0f) return 1.0f;
  return v;
}

}  // namespace

MCEnCoderBase::MCEnCoderBase() = default;

MCEnCoderBase::~MCEnCoderBase() { ClearSubtitle(heldSubtitle); }

int MCEnCoderBase::FillContext(const AVCodec* codec, const AVCodecParameters* parameters,
                               AVRational timeBase, const AVCodecContext* decoder,
                               bool subtitles, CodecContextPtr& out) {
  CodecContextPtr ctx(avcodec_alloc_context3(codec));
  if (!ctx) return AVERROR(ENOMEM);
  int result = avcodec_parameters_to_context(ctx.get(), parameters);
  if (result < 0) return result;
  // The frame rate is the inverse of the time base: 1/25 gives 25/1.
  ctx->framerate = av_inv_q(timeBase);
  ctx->time_base = timeBase;
  // Frame and slice threads as FFmpeg sees fit.
  ctx->thread_count = 0;
  if (decoder) {
    ctx->chroma_sample_location = decoder->chroma_sample_location;
    if (subtitles && decoder->subtitle_header && decoder->subtitle_header_size > 0) {
      // One extra zeroed byte keeps the copied header NUL-terminated.
      ctx->subtitle_header = static_cast<uint8_t*>(av_mallocz(decoder->subtitle_header_size + 1));
      if (!ctx->subtitle_header) return AVERROR(ENOMEM);
      std::memcpy(ctx->subtitle_header, decoder->subtitle_header, decoder->subtitle_header_size);
      ctx->subtitle_header_size = decoder->subtitle_header_size;
    }
  }
  out = std::move(ctx);
  return 0;
}

int MCEnCoderBase::InitEnCoder(const AVCodecParameters* parameters, AVRational timeBase,
                               AVDictionary** opts, const AVCodecContext* decoder) {
  if (!parameters) {
    error.Set(AVERROR(EINVAL), kInitPlace);
    return AVERROR(EINVAL);
  }
  // MPEG-4 prefers the libxvid encoder by name and falls back to the built-in one when it is not
  // there.
  const AVCodec* codec = parameters->codec_id == AV_CODEC_ID_MPEG4
                             ? avcodec_find_encoder_by_name("libxvid")
                             : avcodec_find_encoder(parameters->codec_id);
  if (parameters->codec_id == AV_CODEC_ID_MPEG4 && !codec) {
    codec = avcodec_find_encoder(parameters->codec_id);
  }
  const bool subtitles = parameters->codec_type == AVMEDIA_TYPE_SUBTITLE;
  // The subtitle buffer is set up before the codec check, so it exists even when the encoder is
  // missing.
  if (subtitles) {
    subtitleBufferSize = kSubtitleBufferSize;
    subtitleBuffer.reset(static_cast<uint8_t*>(av_malloc(kSubtitleBufferSize)));
    if (!subtitleBuffer) {
      error.Set(AVERROR(ENOMEM), kInitPlace);
      return AVERROR(ENOMEM);
    }
  }
  if (!codec) {
    error.Set(AVERROR_ENCODER_NOT_FOUND, kInitPlace);
    return AVERROR_ENCODER_NOT_FOUND;
  }
  CodecContextPtr ctx;
  int result = FillContext(codec, parameters, timeBase, decoder, subtitles, ctx);
  if (result < 0) {
    error.Set(result, kInitPlace);
    return result;
  }
  AVDictionary* local = nullptr;
  if (opts) av_dict_copy(&local, *opts, 0);
  SetUpEncoderContext(ctx.get(), &local, codec);
  // The copy is taken before avcodec_open2, which leaves only the unused entries in local, so
  // options keeps the full set the codec was opened with.
  AVDictionary* kept = nullptr;
  av_dict_copy(&kept, local, 0);
  options.reset(kept);
  result = avcodec_open2(ctx.get(), codec, &local);
  av_dict_free(&local);
  if (result < 0) {
    error.Set(result, kInitPlace);
    return result;
  }
  context = std::move(ctx);
  return 0;
}

void MakeFloatSamplesSafe(AVFrame* frame, int sampleFormat) {
  if (!frame || !frame->data[0]) return;
  const int channels = frame->ch_layout.nb_channels;
  if (sampleFormat == AV_SAMPLE_FMT_FLT) {
    auto* p = reinterpret_cast<float*>(frame->data[0]);
    // Packed samples lie interleaved in one plane: 1024 samples of stereo give 2048 floats.
    const int64_t n = static_cast<int64_t>(frame->nb_samples) * channels;
    for (int64_t i = 0; i < n; ++i) p[i] = SafeSample(p[i]);
  } else if (sampleFormat == AV_SAMPLE_FMT_FLTP) {
    for (int c = 0; c < channels; ++c) {
      auto* p = reinterpret_cast<float*>(frame->extended_data[c]);
      if (!p) continue;
      for (int i = 0; i < frame->nb_samples; ++i) p[i] = SafeSample(p[i]);
    }
  }
}

int MCEnCoderBase::SendFrame(AVFrame* frame, AVSubtitle* subtitle) {
  ClearSubtitle(heldSubtitle);
  if (!context) return AVERROR(EINVAL);
  const bool hasFrame = frame && frame->data[0];
  // A frame whose pts does not pass lastPts is dropped: with lastPts 100 a frame at 100 is
  // released and EAGAIN returned.
  if (hasFrame && lastPts != AV_NOPTS_VALUE && frame->pts != AV_NOPTS_VALUE &&
      frame->pts <= lastPts) {
    av_frame_unref(frame);
    return AVERROR(EAGAIN);
  }
  // A subtitle that does not move forward is refused the same way but stays with the caller.
  if (subtitle && subtitle->num_rects > 0 && lastPts != AV_NOPTS_VALUE &&
      subtitle->pts <= lastPts) {
    return AVERROR(EAGAIN);
  }
  subtitleStep = 0;
  int result = 0;
  if (context->codec_type == AVMEDIA_TYPE_VIDEO || context->codec_type == AVMEDIA_TYPE_AUDIO) {
    if (hasFrame) {
      frame->pict_type = AV_PICTURE_TYPE_NONE;
      lastPts = frame->pts;
      MakeFloatSamplesSafe(frame, context->sample_fmt);
    }
    // A null frame puts the encoder into draining.
    result = avcodec_send_frame(context.get(), hasFrame ? frame : nullptr);
    if (hasFrame) av_frame_remove_side_data(frame, AV_FRAME_DATA_A53_CC);
  } else if (context->codec_type == AVMEDIA_TYPE_SUBTITLE) {
    if (subtitle) {
      // The rectangles move by shallow copy and the source is emptied, so freeing the source later
      // does not free them twice.
      heldSubtitle = *subtitle;
      *subtitle = AVSubtitle{};
      lastPts = heldSubtitle.pts;
    }
  }
  if (frame) av_frame_unref(frame);
  if (result < 0 && result != AVERROR_EOF && result != AVERROR(EAGAIN)) {
    error.Set(result, "MCEnCoderBase::SendFrame");
  }
  return result;
}

int MCEnCoderBase::EnCodeFrame(AVPacket* packet) {
  av_packet_unref(packet);
  if (!context) return AVERROR(EINVAL);
  if (context->codec_type != AVMEDIA_TYPE_SUBTITLE) {
    const int result = avcodec_receive_packet(context.get(), packet);
    if (result < 0 && result != AVERROR_EOF && result != AVERROR(EAGAIN)) {
      error.Set(result, "MCEnCoderBase::EnCodeFrame");
    }
    return result;
  }
  // Each held subtitle is encoded subtitleSteps times; after that, or without a pts, there is
  // nothing to take.
  if (subtitleStep >= subtitleSteps || heldSubtitle.pts == AV_NOPTS_VALUE) return AVERROR(EAGAIN);
  AVSubtitle& sub = heldSubtitle;
  // An end exactly one below the start, counting with wrap-around, marks a subtitle with no end
  // (start 0 with the largest end value); it is then shown for 500 ms.
  const bool endless = static_cast<uint32_t>(sub.end_display_time + 1) == sub.start_display_time;
  // The start offset moves into pts: start 200 ms and end 1200 ms become pts plus 200000 µs, end
  // 1000, start 0; a second pass finds start 0 and shifts nothing.
  sub.pts += static_cast<int64_t>(sub.start_display_time) * 1000;
  sub.end_display_time -= sub.start_display_time;
  sub.start_display_time = 0;
  if (endless) sub.end_display_time = 500;
  const unsigned rects = sub.num_rects;
  // The second pass encodes the same timing with no rectangles, a clearing subtitle; the count is
  // put back right after.
  if (subtitleStep == 1) sub.num_rects = 0;
  const int size = avcodec_encode_subtitle(context.get(), subtitleBuffer.get(), subtitleBufferSize, &sub);
  sub.num_rects = rects;
  if (size < 0) return AVERROR(EAGAIN);
  // The packet points into our buffer; the muxer copies unreferenced data.
  packet->data = subtitleBuffer.get();
  packet->size = size;
  packet->pts = av_rescale_q(sub.pts, AV_TIME_BASE_Q, context->time_base);
  packet->duration = av_rescale_q(sub.end_display_time, AVRational{1, 1000}, context->time_base);
  // For DVB the clearing packet sits at the end of display: 1000 ms in a 1/90000 time base adds
  // 90000.
  if (context->codec_id == AV_CODEC_ID_DVB_SUBTITLE && subtitleStep == 1) {
    packet->pts += av_rescale_q(sub.end_display_time, AVRational{1, 1000}, context->time_base);
  }
  packet->dts = packet->pts;
  ++subtitleStep;
  return 0;
}

int MCEnCoderStreamCopy::InitEnCoder(const AVCodecParameters* parameters, AVRational timeBase,
                                     AVDictionary** opts, const AVCodecContext* decoder) {
  constexpr const char* kPlace = "MCEnCoderStreamCopy::InitEnCoder";
  if (!parameters) {
    error.Set(AVERROR(EINVAL), kPlace);
    return AVERROR(EINVAL);
  }
  const AVCodec* codec = avcodec_find_encoder(parameters->codec_id);
  CodecContextPtr ctx;
  int result = FillContext(codec, parameters, timeBase, decoder, false, ctx);
  // The context only describes the copied stream; opening an encoder for it
  // would start a codec that never sees a frame (and may refuse the input's
  // parameters).
  (void)opts;
  if (result < 0) {
    error.Set(result, kPlace);
    return result;
  }
  context = std::move(ctx);
  return 0;
}

}  // namespace tw::engine
