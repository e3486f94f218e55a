#pragma once
// Codec-specific settings applied to an encoder context before it opens,
// shared by the software and hardware encoders.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
}

namespace tw::engine {

// The program's settings for a codec, applied to a filled context before it
// opens; "crf" and other options in `options` may be consumed.
void SetUpEncoderContext(AVCodecContext* context, AVDictionary** options, const AVCodec* codec);
// Adapts x264-style options ("preset", "crf") to the hardware encoder of
// the context.
void MapHwEncoderOptions(AVCodecContext* context, AVDictionary** options);

}  // namespace tw::engine
