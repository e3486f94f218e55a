#include "app/engine/decode/MCswfFmtBugfixer.h"

#include "app/engine/probe/MediaInfoFallback.h"
#include "app/engine/MediaText.h"

#include <cstdint>

extern "C" {
#include <libavformat/avformat.h>
}

namespace tw::engine {

bool MCswfFmtBugfixer::FixFormat(AVFormatContext* context) {
  if (!context || !context->iformat || !context->url) return false;
  const auto seconds = static_cast<int64_t>(GetDurationByMediaInfo(Utf8ToWString(context->url)));
  const int64_t duration = seconds * 1000000;
  context->duration = duration;
  for (unsigned i = 0; i < context->nb_streams; ++i) {
    AVStream* stream = context->streams[i];
    stream->duration = av_rescale_q(duration, AV_TIME_BASE_Q, stream->time_base);
  }
  // The repair's answer is not used: a SWF keeps what FFmpeg found otherwise.
  return false;
}

}  // namespace tw::engine
