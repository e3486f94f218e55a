// Codec-specific settings applied to an encoder context before it opens,
// shared by the software and hardware paths.
#include "app/engine/convert/EncoderSetup.h"

#include "app/engine/EncoderCaps.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

namespace tw::engine {

namespace {

const char* GetOption(AVDictionary* options, const char* key) {
  const AVDictionaryEntry* e = av_dict_get(options, key, nullptr, 0);
  return e ? e->value : nullptr;
}

void ReduceMpegTimeBase(AVCodecContext* ctx) {
  // Keeps both terms at or below 65535; the integer fps then decides: 1001/30000 gives 29 and
  // stays, while 1/15 gives 15 and is raised to 1/24, as is a zero numerator.
  av_reduce(&ctx->time_base.num, &ctx->time_base.den, ctx->time_base.num, ctx->time_base.den,
            65535);
  const int fps = ctx->time_base.num ? ctx->time_base.den / ctx->time_base.num : 0;
  if (fps < 24) ctx->time_base = AVRational{1, 24};
  ctx->framerate = av_inv_q(ctx->time_base);
}

void SetUpVideo(AVCodecContext* ctx, AVDictionary** options, const AVCodec* codec) {
  const int picture = av_image_get_buffer_size(ctx->pix_fmt, ctx->width, ctx->height, 32);
  // About 1 GiB of raw pictures per group, clamped: 1920x1080 yuv420p (3110400 bytes) gives 345,
  // capped at 250; 7680x4320 gives 21; a picture above 1 GiB gives 0, which becomes 60.
  int64_t gop = (1LL << 30) / (picture > 0 ? picture : 1);
  if (gop < 1) gop = 60;
  if (gop > 250) gop = 250;
  ctx->gop_size = static_cast<int>(gop);
  ctx->framerate = av_inv_q(ctx->time_base);
  // Default bit rate is 12 bits per pixel per second: 1920x1080 gives 24883200.
  if (ctx->bit_rate == 0) ctx->bit_rate = static_cast<int64_t>(ctx->width) * ctx->height * 12;
  bool haveCrf = false;
  int c = 0;
  if (const char* crf = GetOption(*options, "crf")) {
    haveCrf = true;
    // atoi gives 0 for text that is not a number, so a bad "crf" still counts as present.
    c = std::atoi(crf);
  }
  bool consumed = false;
  // Maps crf to a quantiser range: crf 23 gives qmin 8 and qmax 21; MPEG-1/2 use the same mapping.
  auto h263 = [&] {
    if (haveCrf) {
      ctx->qmin = c - 15;
      ctx->qmax = c - 2;
      consumed = true;
    }
  };
  switch (ctx->codec_id) {
    case AV_CODEC_ID_MPEG1VIDEO:
    case AV_CODEC_ID_MPEG2VIDEO:
      ReduceMpegTimeBase(ctx);
      ctx->rc_min_rate = 0;
      ctx->rc_max_rate = ctx->bit_rate;
      // rc_buffer_size is an int, so the bit rate is clamped before it is used as the buffer size.
      ctx->rc_buffer_size = static_cast<int>(std::min<int64_t>(ctx->bit_rate, INT_MAX));
      ctx->max_b_frames = 0;
      ctx->has_b_frames = 0;
      ctx->mb_decision = 2;
      ctx->flags |= AV_CODEC_FLAG_CLOSED_GOP;
      av_dict_set(options, "sc_threshold", "1000000000", 0);
      h263();
      break;
    case AV_CODEC_ID_H263:
    case AV_CODEC_ID_RV20:
    case AV_CODEC_ID_FLV1:
      h263();
      break;
    case AV_CODEC_ID_MPEG4:
      if (haveCrf) {
        // MPEG-4 uses a wider range than the H.263 family: crf 23 gives qmin 11, qmax 21; the time
        // base is then reduced as for MPEG-1/2.
        ctx->qmin = c - 12;
        ctx->qmax = c - 2;
        consumed = true;
      }
      ReduceMpegTimeBase(ctx);
      break;
    case AV_CODEC_ID_H264:
      // H.264 does not consume "crf", so it stays in the options for the encoder to read.
      ctx->max_b_frames = 2;
      ctx->has_b_frames = 1;
      ctx->qcompress = 0.5f;
      break;
    case AV_CODEC_ID_THEORA:
      if (haveCrf) {
        ctx->flags |= AV_CODEC_FLAG_QSCALE;
        // Fixed-quality scale from crf: crf 23 gives 28 * 118 / 5.1 = 647.8, truncated to 647.
        ctx->global_quality = static_cast<int>((51 - c) * 118 / 5.1);
        consumed = true;
      }
      break;
    case AV_CODEC_ID_GIF:
      if (const char* pal = GetOption(*options, "pal8select")) {
        const bool pal8 = pal[0] == '1';
        // The option is removed whenever present, so the encoder never sees it; only a value
        // starting with '1' selects PAL8.
        av_dict_set(options, "pal8select", nullptr, 0);
        if (pal8) ctx->pix_fmt = AV_PIX_FMT_PAL8;
      }
      break;
    case AV_CODEC_ID_VP8:
    case AV_CODEC_ID_VP9:
      av_dict_set(options, "tune", nullptr, 0);
      break;
    default:
      break;
  }
  static const AVPixelFormat kMjpeg[] = {AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUVJ422P,
                                         AV_PIX_FMT_YUVJ444P, AV_PIX_FMT_NONE};
  // mjpeg gets its own list of full-range YUV formats; other codecs use the codec's own list, if
  // any.
  const AVPixelFormat* formats =
      codec && std::strcmp(codec->name, "mjpeg") == 0 ? kMjpeg : (codec ? codec->pix_fmts : nullptr);
  if (formats && formats[0] != AV_PIX_FMT_NONE) {
    bool listed = false;
    for (const AVPixelFormat* f = formats; *f != AV_PIX_FMT_NONE; ++f) listed |= *f == ctx->pix_fmt;
    // A pixel format the list lacks is replaced by the list's first entry.
    if (!listed) ctx->pix_fmt = formats[0];
  }
  if (codec && codec->supported_framerates) {
    const AVRational want = av_inv_q(ctx->time_base);
    const AVRational* above = nullptr;
    const AVRational* below = nullptr;
    bool exact = false;
    for (const AVRational* r = codec->supported_framerates; r->num; ++r) {
      const int cmp = av_cmp_q(*r, want);
      if (cmp == 0) exact = true;
      if (cmp > 0 && (!above || av_cmp_q(*r, *above) < 0)) above = r;
      if (cmp < 0 && (!below || av_cmp_q(*r, *below) > 0)) below = r;
    }
    // Snaps to the nearest supported rate, ties going up: wanting 27 with 24 and 30 supported
    // gives 30. This runs after the switch, so it overrides the MPEG time base set above.
    if (!exact && (above || below)) {
      AVRational chosen;
      if (!above) {
        chosen = *below;
      } else if (!below) {
        chosen = *above;
      } else {
        const double up = av_q2d(*above) - av_q2d(want);
        const double down = av_q2d(want) - av_q2d(*below);
        chosen = down < up ? *below : *above;
      }
      ctx->framerate = chosen;
      ctx->time_base = av_inv_q(chosen);
    }
  }
  // Only crf values turned into context settings are removed; otherwise "crf" reaches the encoder.
  if (consumed) av_dict_set(options, "crf", nullptr, 0);
}

template <class T>
bool Listed(const T* list, T value, T end) {
  // Scans up to the end marker, so `list` must be terminated by `end`.
  for (const T* p = list; *p != end; ++p) {
    if (*p == value) return true;
  }
  return false;
}

// Opening an encoder rebuilds the layout from the older channel fields
// whenever they are set (avcodec_parameters_to_context fills them), so they
// must tell the same as the final layout.
void SyncOldChannelFields(AVCodecContext* ctx) {
#if FF_API_OLD_CHANNEL_LAYOUT
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  ctx->channels = ctx->ch_layout.nb_channels;
  ctx->channel_layout = ctx->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? ctx->ch_layout.u.mask : 0;
#pragma GCC diagnostic pop
#else
  (void)ctx;
#endif
}

void SetUpAudio(AVCodecContext* ctx, const AVCodec* codec) {
  // Each step below may replace the previous one's choice; AMR-NB's fixed format and rate are
  // applied last and win over all of them.
  if (ctx->sample_rate <= 0) ctx->sample_rate = 44100;
  if (codec && codec->ch_layouts && codec->ch_layouts[0].nb_channels) {
    bool listed = false;
    for (const AVChannelLayout* l = codec->ch_layouts; l->nb_channels; ++l) {
      listed |= av_channel_layout_compare(l, &ctx->ch_layout) == 0;
    }
    if (!listed) {
      av_channel_layout_uninit(&ctx->ch_layout);
      // A layout the codec does not list is replaced by the codec's first layout.
      av_channel_layout_copy(&ctx->ch_layout, &codec->ch_layouts[0]);
    }
  }
  if (codec && codec->sample_fmts && !Listed(codec->sample_fmts, ctx->sample_fmt, AV_SAMPLE_FMT_NONE)) {
    ctx->sample_fmt = codec->sample_fmts[0];
  }
  if (codec && codec->supported_samplerates && codec->supported_samplerates[0] &&
      !Listed(codec->supported_samplerates, ctx->sample_rate, 0)) {
    ctx->sample_rate = codec->supported_samplerates[0];
  }
  const std::vector<int> rates = GetEncoderSampleRates(codec);
  if (!rates.empty()) {
    // Picks the first listed rate at or above the current one, else the last listed: with {8000,
    // 16000, 48000}, 44100 gives 48000 and 96000 gives 48000.
    int chosen = rates.back();
    for (int r : rates) {
      if (r >= ctx->sample_rate) {
        chosen = r;
        break;
      }
    }
    ctx->sample_rate = chosen;
  }
  int channels = ctx->ch_layout.nb_channels;
  const std::vector<int> counts = GetEncoderChannels(codec);
  if (!counts.empty()) {
    // Same choice for the channel count: the first listed count at or above the current one, else
    // the last.
    int chosen = counts.back();
    for (int n : counts) {
      if (n >= channels) {
        chosen = n;
        break;
      }
    }
    channels = chosen;
  }
  if (channels > 0) {
    // The layout is rebuilt as the default order for the count even when the count did not change,
    // so a custom order is replaced.
    av_channel_layout_uninit(&ctx->ch_layout);
    av_channel_layout_default(&ctx->ch_layout, channels);
  }
  if (ctx->codec_id == AV_CODEC_ID_AMR_NB) {
    ctx->sample_fmt = AV_SAMPLE_FMT_S16;
    ctx->sample_rate = 8000;
  }
  SyncOldChannelFields(ctx);
  const int second =
      av_samples_get_buffer_size(nullptr, ctx->ch_layout.nb_channels, ctx->sample_rate, ctx->sample_fmt, 1);
  // Caps the bit rate at the uncompressed rate: stereo s16 at 44100 Hz is 176400 bytes per second,
  // so at most 1411200 bit/s.
  if (second > 0 && ctx->bit_rate / 8 > second) ctx->bit_rate = static_cast<int64_t>(second) * 8;
  ctx->time_base = AVRational{1, ctx->sample_rate};
}

// One row per x264 preset name, with the matching preset of each hardware encoder family and a
// reference-frame count.
struct PresetRow {
  const char* x264;
  const char* nvenc;
  const char* amf;
  const char* qsv;
  const char* refs;
};

constexpr PresetRow kPresets[] = {
    {"ultrafast", "losslesshp", "speed", "veryfast", "1"},
    {"superfast", "lossless", "speed", "veryfast", "1"},
    {"veryfast", "fast", "speed", "veryfast", "1"},
    {"faster", "fast", "speed", "faster", "2"},
    {"fast", "fast", "speed", "fast", "2"},
    {"medium", "medium", "balanced", "medium", "2"},
    {"slow", "medium", "balanced", "slow", "5"},
    {"slower", "medium", "balanced", "slower", "8"},
    {"veryslow", "slow", "quality", "veryslow", "16"},
    {"placebo", "slow", "quality", "veryslow", "16"},
};

bool EndsWith(const char* text, const char* tail) {
  const size_t n = std::strlen(text);
  const size_t m = std::strlen(tail);
  return n >= m && std::strcmp(text + n - m, tail) == 0;
}

}  // namespace

void SetUpEncoderContext(AVCodecContext* ctx, AVDictionary** options, const AVCodec* codec) {
  // Other media types pass through untouched.
  switch (ctx->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
      SetUpVideo(ctx, options, codec);
      break;
    case AVMEDIA_TYPE_AUDIO:
      SetUpAudio(ctx, codec);
      break;
    default:
      break;
  }
}

void MapHwEncoderOptions(AVCodecContext* ctx, AVDictionary** options) {
  const char* preset = GetOption(*options, "preset");
  const PresetRow* row = nullptr;
  for (const PresetRow& r : kPresets) {
    // Exact, case-sensitive match on the x264 name; an unknown or missing preset leaves row null,
    // and then "preset" and "refs" are left as they are.
    if (preset && std::strcmp(preset, r.x264) == 0) row = &r;
  }
  bool haveCrf = false;
  int c = 0;
  if (const char* crf = GetOption(*options, "crf")) {
    haveCrf = true;
    c = std::atoi(crf);
    // "crf" is always removed here, because the hardware encoders read quality from the context
    // fields set below.
    av_dict_set(options, "crf", nullptr, 0);
  }
  if (row) av_dict_set(options, "refs", row->refs, 0);
  const char* name = ctx->codec ? ctx->codec->name : "";
  // The family is chosen by name suffix; any encoder not ending in "qsv" or "nvenc" gets the AMF
  // column and mapping.
  if (EndsWith(name, "qsv")) {
    if (row) av_dict_set(options, "preset", row->qsv, 0);
    if (haveCrf) {
      // QSV takes crf directly as global quality, with fixed-quality scaling off.
      ctx->global_quality = c;
      ctx->flags &= ~AV_CODEC_FLAG_QSCALE;
    }
  } else if (EndsWith(name, "nvenc")) {
    if (row) av_dict_set(options, "preset", row->nvenc, 0);
    if (haveCrf) {
      ctx->flags |= AV_CODEC_FLAG_QSCALE;
      // A band around crf: crf 23 gives qmin 21 and qmax 26.
      ctx->qmin = c - 2;
      ctx->qmax = c + 3;
    }
    // Removes the "refs" set above for nvenc, together with "tune".
    av_dict_set(options, "refs", nullptr, 0);
    av_dict_set(options, "tune", nullptr, 0);
  } else {
    if (row) av_dict_set(options, "preset", row->amf, 0);
    if (haveCrf) {
      ctx->flags |= AV_CODEC_FLAG_QSCALE;
      ctx->qmin = c - 2;
      ctx->qmax = c + 3;
    }
  }
}

}  // namespace tw::engine
