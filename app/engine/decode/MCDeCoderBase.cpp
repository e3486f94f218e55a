/*
 * Wraps one FFmpeg decoder for one input stream. SendPacket keeps each packet in savedPacket and
 * sends it to audio and video decoders, moving ready frames into pending while the decoder is
 * full. ReceiveFrame dispatches by media type: NextFrame hands out pending frames before asking
 * the decoder, and an AVERROR_EOF result flushes the decoder so it can take packets again. Audio
 * times are rebased to samples, and subtitles are decoded from savedPacket at receive time and
 * held back one behind so each can be given an end time. SetInterrupt stops the send retries from
 * another thread.
 */
#include "app/engine/decode/MCDeCoderBase.h"

#include <utility>

extern "C" {
#include <libavutil/opt.h>
}

namespace tw::engine {

namespace {

// A decoder that keeps refusing input although its output is taken is
// stuck; after this many rounds the packet is given up.
constexpr int kMaxSendRetries = 1000;

bool IsAudioOrVideo(const AVCodecContext* ctx) {
  return ctx->codec_type == AVMEDIA_TYPE_AUDIO || ctx->codec_type == AVMEDIA_TYPE_VIDEO;
}

// Leaves the "nothing held" marker: pts AV_NOPTS_VALUE and no rects.
void ClearSubtitle(AVSubtitle& subtitle) {
  avsubtitle_free(&subtitle);
  subtitle = AVSubtitle{};
  subtitle.pts = AV_NOPTS_VALUE;
}

// Milliseconds from a held subtitle to the next one; "no end" (all bits
// set) when either time is missing, the next one comes first, or the gap
// does not fit.
uint32_t EndDisplayTime(int64_t held, int64_t next) {
  if (held == AV_NOPTS_VALUE || next == AV_NOPTS_VALUE || next < held) return UINT32_MAX;
  int64_t gap = 0;
  if (__builtin_sub_overflow(next, held, &gap)) return UINT32_MAX;
  // Held 1,000,000 and next 3,500,000 (AV_TIME_BASE units) give a gap of 2,500,000 µs, so 2500 ms.
  const int64_t ms = av_rescale_q(gap, AV_TIME_BASE_Q, AVRational{1, 1000});
  return ms >= 0 && ms < UINT32_MAX ? static_cast<uint32_t>(ms) : UINT32_MAX;
}

}  // namespace

MCDeCoderBase::MCDeCoderBase() : savedPacket(av_packet_alloc()) {
  // pts AV_NOPTS_VALUE with no rects marks that no subtitle is held.
  heldSubtitle.pts = AV_NOPTS_VALUE;
}

MCDeCoderBase::~MCDeCoderBase() { avsubtitle_free(&heldSubtitle); }

int MCDeCoderBase::InitDeCoder(const AVCodecParameters* parameters, AVRational time_base,
                               AVDictionary** options) {
  constexpr const char* kPlace = "MCDeCoderBase::InitDeCoder";
  // The caller's dictionary is taken over and the caller's pointer cleared, on every return path.
  DictionaryPtr owned(options ? *options : nullptr);
  if (options) *options = nullptr;
  packetTimeBase = time_base;
  if (!savedPacket) {
    error.Set(AVERROR(ENOMEM), kPlace);
    return AVERROR(ENOMEM);
  }
  const AVCodec* codec = parameters ? avcodec_find_decoder(parameters->codec_id) : nullptr;
  if (!codec) {
    error.Set(AVERROR_DECODER_NOT_FOUND, kPlace);
    return AVERROR_DECODER_NOT_FOUND;
  }
  CodecContextPtr ctx(avcodec_alloc_context3(codec));
  if (!ctx) {
    error.Set(AVERROR(ENOMEM), kPlace);
    return AVERROR(ENOMEM);
  }
  int result = avcodec_parameters_to_context(ctx.get(), parameters);
  if (result >= 0) {
    // av_dict_set and avcodec_open2 may replace the dictionary pointer, so it is released, updated
    // and owned again.
    AVDictionary* opts = owned.release();
    if (codec->type == AVMEDIA_TYPE_SUBTITLE) {
      result = av_dict_set(&opts, "sub_text_format", "ass", 0);
    } else {
      result = av_dict_set(&opts, "refcounted_frames", "1", 0);
    }
    owned.reset(opts);
  }
  if (result >= 0) {
    // Set before opening, so the decoder reads packet times in the stream's time base.
    ctx->pkt_timebase = time_base;
    AVDictionary* opts = owned.release();
    result = avcodec_open2(ctx.get(), codec, &opts);
    owned.reset(opts);
  }
  if (result < 0) {
    error.Set(result, kPlace);
    return result;
  }
  // context is replaced only on success; when opening fails, Context() stays as it was.
  context = std::move(ctx);
  return 0;
}

int MCDeCoderBase::SendPacket(AVPacket* packet) {
  if (!context) return AVERROR(EINVAL);
  // A null packet, or one without data, marks end of stream. Audio and video decoders are sent
  // null to start draining, while a subtitle decoder falls through and keeps the empty packet.
  const bool empty = !packet || !packet->data || packet->size == 0;
  if (empty) {
    endOfStream = true;
    if (IsAudioOrVideo(context.get())) return avcodec_send_packet(context.get(), nullptr);
  }
  av_packet_unref(savedPacket.get());
  if (packet) av_packet_move_ref(savedPacket.get(), packet);
  // Subtitle packets are never sent; ReceiveSubtitle decodes savedPacket itself.
  if (!IsAudioOrVideo(context.get())) return 0;

  int result = avcodec_send_packet(context.get(), savedPacket.get());
  // Retries stop on success, on an interrupt, after kMaxSendRetries rounds, or on a receive error
  // other than EAGAIN; the last send result is returned.
  for (int retry = 0; result == AVERROR(EAGAIN) && interruptFlag.load() == 0; ++retry) {
    if (retry >= kMaxSendRetries) break;
    // The decoder is full: its ready frames move to our queue, where
    // ReceiveFrame finds them first, so sending again can succeed.
    FramePtr ready(av_frame_alloc());
    if (!ready) return AVERROR(ENOMEM);
    const int received = avcodec_receive_frame(context.get(), ready.get());
    if (received == 0) {
      pending.push_back(std::move(ready));
    } else if (received != AVERROR(EAGAIN)) {
      break;
    }
    result = avcodec_send_packet(context.get(), savedPacket.get());
  }
  return result;
}

int MCDeCoderBase::NextFrame(AVFrame* frame) {
  if (!pending.empty()) {
    av_frame_unref(frame);
    av_frame_move_ref(frame, pending.front().get());
    pending.pop_front();
    return 0;
  }
  return avcodec_receive_frame(context.get(), frame);
}

int MCDeCoderBase::Finish(int result) {
  // After AVERROR_EOF the decoder is flushed, which clears endOfStream and pending, so it accepts
  // packets again, for instance after a seek.
  if (result == AVERROR_EOF) FlushDeCoder();
  return result;
}

int MCDeCoderBase::ReceiveFrame(AVFrame* frame, AVSubtitle* subtitle) {
  if (!context) return AVERROR(EAGAIN);
  switch (context->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
      return Finish(ReceiveVideo(frame));
    case AVMEDIA_TYPE_AUDIO:
      return Finish(ReceiveAudio(frame));
    case AVMEDIA_TYPE_SUBTITLE:
      return Finish(ReceiveSubtitle(subtitle));
    default:
      return AVERROR(EAGAIN);
  }
}

int MCDeCoderBase::ReceiveVideo(AVFrame* frame) {
  const int result = NextFrame(frame);
  if (result == 0) {
    frame->pts = frame->best_effort_timestamp;
    // Fallback when the decoder gives no best-effort time.
    if (frame->pts == AV_NOPTS_VALUE) frame->pts = frame->pkt_dts;
  }
  return result;
}

int MCDeCoderBase::ReceiveAudio(AVFrame* frame) {
  const int result = NextFrame(frame);
  // Frames without a sample rate pass through unchanged.
  if (result != 0 || frame->sample_rate <= 0) return result;
  const AVRational tb{1, frame->sample_rate};
  int64_t pts = AV_NOPTS_VALUE;
  // The frame's own time is used when the packet time base is valid; otherwise it continues from
  // the previous frame's end, or starts at 0 when the frame has no time. A frame with a time but
  // neither source keeps AV_NOPTS_VALUE. E.g. pts 90000 in 1/90000 at 48000 Hz gives 48000, and a
  // 1024-sample frame makes the next expected time 49024.
  if (frame->pts != AV_NOPTS_VALUE && packetTimeBase.num > 0 && packetTimeBase.den > 0) {
    pts = av_rescale_q(frame->pts, packetTimeBase, tb);
  } else if (haveNextAudioPts && audioPtsBase.num > 0 && audioPtsBase.den > 0) {
    pts = av_rescale_q(nextAudioPts, audioPtsBase, tb);
  } else if (frame->pts == AV_NOPTS_VALUE) {
    // The first frame of a stream without times starts at 0.
    pts = 0;
  }
  frame->pts = pts;
  if (pts != AV_NOPTS_VALUE) {
    audioPtsBase = tb;
    nextAudioPts = pts + frame->nb_samples;
    haveNextAudioPts = true;
    frame->best_effort_timestamp = pts;
  }
  return 0;
}

int MCDeCoderBase::ReceiveSubtitle(AVSubtitle* subtitle) {
  if (endOfStream) {
    // At end of stream the held subtitle is handed out once; the next call returns AVERROR_EOF.
    if (heldSubtitle.pts == AV_NOPTS_VALUE && heldSubtitle.num_rects == 0) return AVERROR_EOF;
    *subtitle = heldSubtitle;
    // The rects now belong to the caller; clearing heldSubtitle keeps the destructor from freeing
    // them too.
    heldSubtitle = AVSubtitle{};
    heldSubtitle.pts = AV_NOPTS_VALUE;
    return 0;
  }
  AVSubtitle decoded{};
  int got = 0;
  const int result = avcodec_decode_subtitle2(context.get(), &decoded, &got, savedPacket.get());
  // A decode error is reported as EAGAIN rather than passed on.
  if (result < 0) return AVERROR(EAGAIN);
  bool returned = false;
  if (got) {
    bool accepted = true;
    for (unsigned i = 0; i < decoded.num_rects; ++i) {
      const AVSubtitleRect* rect = decoded.rects[i];
      // A single non-ASS rect with no width or height rejects the whole subtitle.
      if (rect->type != SUBTITLE_ASS && (rect->w == 0 || rect->h == 0)) accepted = false;
    }
    if (!accepted) {
      ClearSubtitle(decoded);
    } else {
      if (decoded.pts == AV_NOPTS_VALUE) decoded.pts = savedPacket->pts;
      // Releasing the packet keeps it from being decoded twice; unless a subtitle is returned,
      // this call then ends with AVERROR_EOF.
      av_packet_unref(savedPacket.get());
      // With passSubtitles set, each subtitle goes out at once, with no end time derived.
      if (passSubtitles) {
        *subtitle = decoded;
        returned = true;
      } else if (heldSubtitle.pts == AV_NOPTS_VALUE && heldSubtitle.num_rects == 0) {
        heldSubtitle = decoded;
      } else {
        // UINT32_MAX means the decoder gave no end, and only then is the end derived from the next
        // subtitle's start.
        if (heldSubtitle.end_display_time == UINT32_MAX) {
          heldSubtitle.end_display_time = EndDisplayTime(heldSubtitle.pts, decoded.pts);
        }
        *subtitle = heldSubtitle;
        heldSubtitle = decoded;
        returned = true;
      }
    }
  }
  if (returned) return 0;
  // AVERROR_EOF, once the packet has been consumed or was empty, makes Finish flush the decoder.
  return savedPacket->data ? AVERROR(EAGAIN) : AVERROR_EOF;
}

void MCDeCoderBase::FlushDeCoder() {
  endOfStream = false;
  pending.clear();
  if (context) avcodec_flush_buffers(context.get());
}

// The send retry loop in SendPacket reads this flag.
void MCDeCoderBase::SetInterrupt() { interruptFlag.exchange(1); }

void MCDeCoderBase::ClearInterrupt() { interruptFlag.exchange(0); }

}  // namespace tw::engine
