/*
 * Per-stream helpers on FFmpeg streams. SanitizeFrameRate checks a guessed frame rate against the
 * stream's base rate, GetStreamRotation turns the display matrix into an angle in degrees, and
 * InitStreamFromEncoder copies an opened encoder's side data, parameters and time base onto its
 * output stream.
 */
#include "app/engine/StreamUtils.h"

#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

namespace tw::engine {

AVRational SanitizeFrameRate(const AVStream* stream, AVRational rate) {
  // Order matters: non-positive terms give 25/1 before the 240 fps limit gives 30/1.
  if (rate.num <= 0 || rate.den <= 0) return AVRational{25, 1};
  const double guessed = static_cast<double>(rate.num) / rate.den;
  if (guessed > 240) return AVRational{30, 1};
  const AVRational base = stream ? stream->r_frame_rate : AVRational{0, 0};
  // Without a usable base rate there is nothing to compare against.
  if (base.num <= 0 || base.den <= 0) return rate;
  const double real = static_cast<double>(base.num) / base.den;
  const bool both_below = guessed < 1 && real < 1;
  const bool both_above = guessed > 1 && real > 1;
  // Catches an inverted rate: a guess of 1/30 against a base of 30/1 lies on the other side of 1
  // and becomes 30/1; a guess of exactly 1 is also swapped.
  if (!both_below && !both_above) std::swap(rate.num, rate.den);
  return rate;
}

double GetStreamRotation(const AVStream* stream) {
  double angle = 0;
  if (stream) {
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    // Negated so the angle grows clockwise, the opposite of the counterclockwise angle
    // av_display_rotation_get returns.
    if (matrix) angle = -av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
  }
  // A singular matrix has no angle.
  if (!std::isfinite(angle)) angle = 0;
  // Wraps into [-0.9, 359.1): -90 gives floor(-0.25 + 0.0025) = -1 and so 270, while 359.5 gives
  // floor(1.0011) = 1 and so -0.5, which keeps near-zero angles close to 0.
  angle -= 360 * std::floor(angle / 360 + 0.9 / 360);
  // Warns when the angle is more than 2 degrees from a multiple of 90; the angle is returned
  // unchanged either way.
  if (std::fabs(angle - 90 * std::round(angle / 90)) > 2) {
    av_log(nullptr, AV_LOG_WARNING,
           "Odd rotation angle.\nIf you want to help, upload a sample of this file to "
           "https://streams.videolan.org/upload/ and contact the ffmpeg-devel mailing list. "
           "(ffmpeg-devel@ffmpeg.org)\n");
  }
  return angle;
}

int InitStreamFromEncoder(AVStream* stream, const AVCodecContext* encoder) {
  // Side data is copied before the parameters; an allocation failure stops with ENOMEM and leaves
  // earlier entries on the stream.
  for (int i = 0; i < encoder->nb_coded_side_data; ++i) {
    const AVPacketSideData& entry = encoder->coded_side_data[i];
    uint8_t* target = av_stream_new_side_data(stream, entry.type, entry.size);
    if (!target) return AVERROR(ENOMEM);
    std::memcpy(target, entry.data, entry.size);
  }
  const int result = avcodec_parameters_from_context(stream->codecpar, encoder);
  if (result < 0) return result;
  stream->time_base = encoder->time_base;
  if (encoder->codec_type == AVMEDIA_TYPE_VIDEO && encoder->time_base.num > 0) {
    // The video frame rate is the inverse of the time base: 1/25 gives 25/1 for both the average
    // and the base rate.
    stream->avg_frame_rate = av_inv_q(encoder->time_base);
    stream->r_frame_rate = stream->avg_frame_rate;
  }
  return 0;
}

}  // namespace tw::engine
