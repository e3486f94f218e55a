// The hardware encoders for a video codec, tried in turn before software.
#include "app/engine/EncoderCaps.h"
#include "app/engine/convert/EncoderSetup.h"
#include "app/engine/convert/MCEnCoderBase.h"

#include <string>
#include <string_view>
#include <vector>

namespace tw::engine {

// Non-video streams and null parameters go straight to software. Video tries each name from
// GetHwEncoderNames in order, skipping any FFmpeg lacks, cannot fill or cannot open; when none
// opens, the software path runs with the caller's original options.
int MCEnCoderHw::InitEnCoder(const AVCodecParameters* parameters, AVRational timeBase,
                             AVDictionary** opts, const AVCodecContext* decoder) {
  if (!parameters || parameters->codec_type != AVMEDIA_TYPE_VIDEO) {
    return MCEnCoderBase::InitEnCoder(parameters, timeBase, opts, decoder);
  }
  const std::vector<std::string> names = GetHwEncoderNames(parameters->codec_id);
  for (const std::string& name : names) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
    if (!codec) continue;
    CodecContextPtr ctx;
    if (FillContext(codec, parameters, timeBase, decoder, false, ctx) < 0) continue;
    // Parameters without a pixel format get YUV420P.
    if (ctx->pix_fmt == AV_PIX_FMT_NONE) ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    // Each candidate starts from the caller's options, untouched by the last.
    AVDictionary* local = nullptr;
    if (opts) av_dict_copy(&local, *opts, 0);
    SetUpEncoderContext(ctx.get(), &local, codec);
    MapHwEncoderOptions(ctx.get(), &local);
    // Encoders whose name ends in qsv run without B-frames.
    if (std::string_view(codec->name).ends_with("qsv")) {
      ctx->max_b_frames = 0;
      ctx->has_b_frames = 0;
    }
    AVDictionary* kept = nullptr;
    av_dict_copy(&kept, local, 0);
    const int result = avcodec_open2(ctx.get(), codec, &local);
    av_dict_free(&local);
    if (result == 0) {
      options.reset(kept);
      context = std::move(ctx);
      return 0;
    }
    // A failed candidate's kept copy is freed, so options is only set from the candidate that
    // opened.
    av_dict_free(&kept);
  }
  return MCEnCoderBase::InitEnCoder(parameters, timeBase, opts, decoder);
}

}  // namespace tw::engine
