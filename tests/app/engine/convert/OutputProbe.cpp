/*
 * Test helpers that inspect a conversion's output with libavformat and libavcodec. Read demuxes
 * every packet without decoding and fills in each stream's codec, size, packet count, and first
 * and last presentation times in seconds; Exists and Size wrap stat. LumaAt and AudioPeak go
 * through a private Decode template. It opens the best stream of a given type, feeds all of that
 * stream's packets and a final flush to a decoder, and hands each frame to a callback until the
 * callback returns true.
 */
#include "tests/app/engine/convert/OutputProbe.h"

#include <sys/stat.h>

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace probe {

// Returns the first stream whose media type string matches, such as "audio", or null. The pointer
// is valid only while streams is not changed.
const Stream* Output::Find(const std::string& type) const {
  for (const Stream& s : streams) {
    if (s.type == type) return &s;
  }
  return nullptr;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

int64_t Size(const std::string& path) {
  struct stat st {};
  // Returns -1 when stat fails.
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

Output Read(const std::string& path) {
  Output out;
  AVFormatContext* ctx = nullptr;
  // On an open or probe failure the Output comes back with ok false and no streams.
  if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) < 0) return out;
  if (avformat_find_stream_info(ctx, nullptr) < 0) {
    avformat_close_input(&ctx);
    return out;
  }
  out.format = ctx->iformat->name;
  // duration is in AV_TIME_BASE units (microseconds); an unknown or non-positive value gives 0.
  out.duration = ctx->duration > 0 ? ctx->duration / 1e6 : 0;
  for (unsigned i = 0; i < ctx->nb_streams; ++i) {
    const AVCodecParameters* par = ctx->streams[i]->codecpar;
    Stream s;
    const char* type = av_get_media_type_string(par->codec_type);
    s.type = type ? type : "";
    s.codec = avcodec_get_name(par->codec_id);
    s.width = par->width;
    s.height = par->height;
    s.sampleRate = par->sample_rate;
    s.channels = par->ch_layout.nb_channels;
    // -1 means no timestamp has been seen yet; lastTime keeps its default.
    s.firstTime = -1;
    out.streams.push_back(s);
  }
  AVPacket* pkt = av_packet_alloc();
  while (av_read_frame(ctx, pkt) >= 0) {
    // stream_index matches the order in which the loop above appended the streams.
    Stream& s = out.streams[pkt->stream_index];
    const AVRational tb = ctx->streams[pkt->stream_index]->time_base;
    ++s.frames;
    if (pkt->pts != AV_NOPTS_VALUE) {
      const double t = pkt->pts * av_q2d(tb);
      if (s.firstTime < 0 || t < s.firstTime) s.firstTime = t;
      // lastTime is the end of the latest packet, pts plus duration, both converted to seconds.
      s.lastTime = std::max(s.lastTime, t + pkt->duration * av_q2d(tb));
    }
    av_packet_unref(pkt);
  }
  av_packet_free(&pkt);
  avformat_close_input(&ctx);
  out.ok = true;
  return out;
}

namespace {

// Calls `each` with every decoded frame of the best stream of `type`.
template <class F>
bool Decode(const std::string& path, AVMediaType type, F each) {
  AVFormatContext* ctx = nullptr;
  if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) < 0) return false;
  bool ok = false;
  const AVCodec* codec = nullptr;
  AVCodecContext* dec = nullptr;
  int index = -1;
  if (avformat_find_stream_info(ctx, nullptr) >= 0) {
    // Picks the best stream of the type and its decoder in one call.
    index = av_find_best_stream(ctx, type, -1, -1, &codec, 0);
  }
  if (index >= 0 && codec) {
    dec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(dec, ctx->streams[index]->codecpar);
    dec->pkt_timebase = ctx->streams[index]->time_base;
    ok = avcodec_open2(dec, codec, nullptr) >= 0;
  }
  if (ok) {
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool stop = false;
    auto drain = [&] {
      // Pulls every frame that is ready, stopping early once the callback asks to.
      while (!stop && avcodec_receive_frame(dec, frame) == 0) {
        stop = each(frame, ctx->streams[index]->time_base);
        av_frame_unref(frame);
      }
    };
    while (!stop && av_read_frame(ctx, pkt) >= 0) {
      if (pkt->stream_index == index) {
        avcodec_send_packet(dec, pkt);
        drain();
      }
      av_packet_unref(pkt);
    }
    // A null packet flushes the decoder so that frames it holds back are still delivered.
    avcodec_send_packet(dec, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&pkt);
  }
  // avcodec_free_context accepts a null context, so this cleanup runs on every path.
  avcodec_free_context(&dec);
  avformat_close_input(&ctx);
  return ok;
}

}  // namespace

double LumaAt(const std::string& path, double seconds, int x, int y, int w, int h) {
  double result = -1;
  Decode(path, AVMEDIA_TYPE_VIDEO, [&](AVFrame* f, AVRational tb) {
    const double t = f->best_effort_timestamp * av_q2d(tb);
    // Skips frames before the requested time; the 1e-6 slack lets a frame exactly at that time
    // count.
    if (t + 1e-6 < seconds) return false;
    // 8-bit luma plane in every YUV format the tests write.
    double sum = 0;
    for (int r = y; r < y + h && r < f->height; ++r) {
      for (int c = x; c < x + w && c < f->width; ++c) sum += f->data[0][r * f->linesize[0] + c];
    }
    // Divides by the full box area even when the box runs past the picture edge.
    result = sum / (static_cast<double>(w) * h);
    return true;
  });
  return result;
}

double AudioPeak(const std::string& path, double from, double to) {
  double peak = 0;
  Decode(path, AVMEDIA_TYPE_AUDIO, [&](AVFrame* f, AVRational tb) {
    const double t = f->best_effort_timestamp * av_q2d(tb);
    // Only frames starting in [from, to) are measured, and returning false keeps decoding to the
    // end of the stream.
    if (t < from || t >= to) return false;
    const int channels = f->ch_layout.nb_channels;
    for (int i = 0; i < f->nb_samples; ++i) {
      for (int c = 0; c < channels; ++c) {
        double v = 0;
        switch (f->format) {
          case AV_SAMPLE_FMT_S16: v = reinterpret_cast<int16_t*>(f->data[0])[i * channels + c] / 32768.0; break;
          case AV_SAMPLE_FMT_S16P: v = reinterpret_cast<int16_t*>(f->extended_data[c])[i] / 32768.0; break;
          case AV_SAMPLE_FMT_FLTP: v = reinterpret_cast<float*>(f->extended_data[c])[i]; break;
          case AV_SAMPLE_FMT_FLT: v = reinterpret_cast<float*>(f->data[0])[i * channels + c]; break;
          // Any other sample format contributes 0 to the peak.
          default: break;
        }
        peak = std::max(peak, std::fabs(v));
      }
    }
    return false;
  });
  return peak;
}

}  // namespace probe
