/*
 * Adds subtitle branches to a video filter graph and feeds them. AddSubtitleSource opens the file
 * and checks its codec descriptor. Text subtitles go inline through the "subtitles" filter,
 * optionally shifted onto the file's clock. Bitmap subtitles get their own buffer source of BGRA
 * canvases in microseconds, scaled to the working size and laid over head by an overlay that
 * becomes the new head. For each video frame, PushFrame decodes and paints every bitmap source up
 * to that frame's time and pushes the canvases into their buffers.
 */
#include "app/engine/video/MCVideoFilter.h"

#include <cstdio>
#include <cstring>

extern "C" {
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
}

namespace tw::engine {

namespace {

constexpr int kCanvasFormat = AV_PIX_FMT_BGRA;
// One second in microseconds, the longest stretch of a canvas pushed at once.
constexpr int64_t kMaxCanvasPush = 1000000;

std::string Name(const char* prefix, int k) { return prefix + std::to_string(k); }

}  // namespace

MCVideoFilter::~MCVideoFilter() = default;

int MCVideoFilter::AddSubtitleSource(const char* path, int32_t videoWidth, int32_t videoHeight,
                                     AVRational sampleAspect, int64_t clockStart) {
  if (!graph) return 0;
  if (!path) return AVERROR(EINVAL);
  auto src = std::make_unique<MCSubtitleSource>();
  src->path = path;
  int result = src->demuxer.InitDeMuxer(path, nullptr);
  if (result != 0) return result;
  AVFormatContext* ctx = src->demuxer.Context();
  // An unknown or negative start time counts as 0; it is later subtracted from each bitmap
  // subtitle's pts.
  src->startTime = ctx->start_time == AV_NOPTS_VALUE || ctx->start_time < 0 ? 0 : ctx->start_time;
  if (src->demuxer.subtitleIndex < 0) return AVERROR_STREAM_NOT_FOUND;
  const AVStream* stream = ctx->streams[src->demuxer.subtitleIndex];
  const AVCodecDescriptor* desc = avcodec_descriptor_get(stream->codecpar->codec_id);
  // The subtitles filter opens the path itself, so the demuxer opened here is dropped along with
  // src.
  if (desc && (desc->props & AV_CODEC_PROP_TEXT_SUB)) return AddTextSource(path, clockStart);
  return AddBitmapSource(std::move(src), videoWidth, videoHeight, sampleAspect);
}

int MCVideoFilter::AddBitmapSource(std::unique_ptr<MCSubtitleSource> src, int32_t videoWidth,
                                   int32_t videoHeight, AVRational sar) {
  if (sar.num == 0 || sar.den == 0) sar = AVRational{1, 1};
  if (videoHeight <= 0) return AVERROR(EINVAL);
  const AVRational display = av_mul_q(sar, AVRational{videoWidth, videoHeight});
  if (display.den == 0) return AVERROR(EINVAL);
  // The canvas has the video's height and its display-aspect width. For 720x576 at aspect 16/15
  // the display shape is 4/3, giving a 768x576 canvas that the scale step below maps back onto the
  // working size.
  const int canvasW = static_cast<int>(static_cast<int64_t>(videoHeight) * display.num / display.den);
  const int canvasH = videoHeight;
  const AVStream* stream = src->demuxer.Context()->streams[src->demuxer.subtitleIndex];
  int result = src->decoder.InitDeCoder(stream->codecpar, stream->time_base, nullptr);
  if (result == 0) {
    const AVCodecDescriptor* desc = avcodec_descriptor_get(stream->codecpar->codec_id);
    if (!desc || !(desc->props & AV_CODEC_PROP_BITMAP_SUB)) return AVERROR_FILTER_NOT_FOUND;
    src->canvasSize = std::make_unique<MCCanvasSize>(MCCanvasSize{canvasW, canvasH});
    src->streamIndex = stream->index;
  }
  if (result != 0) return result;
  if (canvasW <= 0 || canvasH <= 0) return AVERROR(EINVAL);
  const int k = subtitleCount;
  AVFilterContext* buffer = nullptr;
  AVFilterContext* scale = nullptr;
  AVFilterContext* overlay = nullptr;
  // The canvas time base is microseconds, matching the canvas pts.
  const std::string bufferArgs = "video_size=" + std::to_string(canvasW) + "x" +
                                 std::to_string(canvasH) + ":pix_fmt=" +
                                 std::to_string(kCanvasFormat) +
                                 ":time_base=1/1000000:pixel_aspect=0/1";
  result = avfilter_graph_create_filter(&buffer, avfilter_get_by_name("buffer"),
                                        Name("in", k).c_str(), bufferArgs.c_str(), nullptr,
                                        graph.get());
  if (result >= 0) {
    // Scaled to the working size as it stands when this source is added.
    const std::string scaleArgs = std::to_string(width) + ":" + std::to_string(height);
    result = avfilter_graph_create_filter(&scale, avfilter_get_by_name("scale"),
                                          Name("scale", k).c_str(), scaleArgs.c_str(), nullptr,
                                          graph.get());
  }
  if (result >= 0) result = avfilter_link(buffer, 0, scale, 0);
  if (result >= 0) {
    result = avfilter_graph_create_filter(&overlay, avfilter_get_by_name("overlay"),
                                          Name("overlay", k).c_str(), "0:0", nullptr, graph.get());
  }
  FramePtr canvas;
  if (result >= 0) {
    canvas.reset(av_frame_alloc());
    if (!canvas) result = AVERROR(ENOMEM);
  }
  // The canvas goes on overlay input 1, over the video arriving on input 0.
  if (result >= 0) result = avfilter_link(scale, 0, overlay, 1);
  if (result >= 0) result = avfilter_link(head, 0, overlay, 0);
  if (result < 0) return result;
  // The four per-source vectors grow together only after every step succeeds, so index i in
  // PushFrame refers to the same source in each. subtitleCount also counts text sources, which
  // keeps the names unique.
  subtitleBuffers.push_back(buffer);
  head = overlay;
  ++subtitleCount;
  subtitleSources.push_back(std::move(src));
  canvases.push_back(std::move(canvas));
  // -1 means no canvas has been pushed yet.
  canvasEnds.push_back(-1);
  return 0;
}

int MCVideoFilter::AddShift(int64_t micros, const std::string& name) {
  // The shift is rounded to whole ticks of the link, so the way back
  // restores every time stamp exactly.
  char expr[96];
  // For 1500000 µs on a 1/90000 link the expression is "PTS+1*round(1500000/(1000000*TB))", a
  // shift of 135000 ticks. For a negative value only the sign changes.
  std::snprintf(expr, sizeof expr, "PTS%+lld*round(%lld/(1000000*TB))", micros < 0 ? -1LL : 1LL,
                static_cast<long long>(micros < 0 ? -micros : micros));
  AVFilterContext* shift = nullptr;
  int result = avfilter_graph_create_filter(&shift, avfilter_get_by_name("setpts"), name.c_str(), expr,
                                            nullptr, graph.get());
  if (result >= 0) result = avfilter_link(head, 0, shift, 0);
  if (result < 0) return result;
  head = shift;
  return 0;
}

int MCVideoFilter::AddTextSource(const char* path, int64_t clockStart) {
  // The index is used up before any check, so a failed attempt never reuses its names.
  const int k = subtitleCount++;
  const std::string name = Name("subtitles", k);
  const AVFilter* kind = avfilter_get_by_name("subtitles");
  if (!kind) return AVERROR_FILTER_NOT_FOUND;
  // Frames are moved onto the file's clock before the filter and moved back after it.
  int result = clockStart != 0 ? AddShift(clockStart, Name("toclock", k)) : 0;
  if (result < 0) return result;
  AVFilterContext* filter = avfilter_graph_alloc_filter(graph.get(), kind, name.c_str());
  if (!filter) return AVERROR(ENOMEM);
  // The path is an option value, never part of a filter text.
  result = av_opt_set(filter, "filename", path, AV_OPT_SEARCH_CHILDREN);
  if (result >= 0) result = avfilter_init_str(filter, nullptr);
  if (result >= 0) result = avfilter_link(head, 0, filter, 0);
  if (result < 0) return result;
  head = filter;
  return clockStart != 0 ? AddShift(-clockStart, Name("fromclock", k)) : 0;
}

int MCVideoFilter::ReadSubtitle(MCSubtitleSource& src, AVSubtitle* subtitle) {
  PacketPtr packet(av_packet_alloc());
  if (!packet) return AVERROR(ENOMEM);
  for (;;) {
    int result = src.demuxer.GetStreamPacket(packet.get());
    // At end of file an empty packet is sent, and the decoder's last answer is returned.
    if (result == AVERROR_EOF) {
      av_packet_unref(packet.get());
      src.decoder.SendPacket(packet.get());
      return src.decoder.ReceiveFrame(nullptr, subtitle);
    }
    if (result < 0) return result;
    if (packet->stream_index != src.streamIndex) continue;
    src.decoder.SendPacket(packet.get());
    result = src.decoder.ReceiveFrame(nullptr, subtitle);
    if (result != AVERROR(EAGAIN)) return result;
  }
}

int MCVideoFilter::PushFrame(AVFrame* frame) {
  // t is taken before the push, because the push takes the frame's references.
  const int64_t t = av_rescale_q(frame->pts, timeBase, AVRational{1, 1000000});
  if (source) {
    const int pushed = av_buffersrc_add_frame(source, frame);
    if (pushed != 0) return pushed;
  }
  int r = 0;
  for (size_t i = 0; i < subtitleSources.size(); ++i) {
    // This source is skipped while the canvas already pushed still covers t.
    if (canvasEnds[i] != -1 && canvasEnds[i] >= t) continue;
    MCSubtitleSource& src = *subtitleSources[i];
    AVFrame* canvas = canvases[i].get();
    // Subtitles are decoded and painted until the canvas reaches t, an error occurs, or the file
    // ends.
    if (canvas->pts == AV_NOPTS_VALUE || canvas->pts + canvas->pkt_duration < t ||
        !canvas->data[0]) {
      do {
        AVSubtitle subtitle{};
        r = ReadSubtitle(src, &subtitle);
        if (r == 0) {
          subtitle.pts -= src.startTime;
          r = RenderSubtitleCanvas(*src.canvasSize, &subtitle, canvas);
        }
        avsubtitle_free(&subtitle);
      } while (r == 0 && canvas->pts + canvas->pkt_duration < t);
    }
    if (r != 0 && r != AVERROR_EOF) continue;
    if (!canvas->data[0]) continue;  // nothing ever painted: nothing to show
    av_frame_unref(frame);
    // At end of file the last picture continues from its old end up to t. For example, pts 2000000
    // with duration 1000000 at t 5000000 becomes pts 3000000 with duration 2000000.
    if (r == AVERROR_EOF) {
      canvas->pts += canvas->pkt_duration;
      canvas->pkt_duration = t - canvas->pts;
    }
    int result = av_frame_ref(frame, canvas);
    if (result < 0) return result;
    // A long canvas goes out in one-second parts. A duration of 2500000 is pushed as 1000000,
    // leaving the canvas at pts + 1000000 with 1500000 to go.
    if (frame->pkt_duration > kMaxCanvasPush) {
      frame->pkt_duration = kMaxCanvasPush;
      canvas->pts += kMaxCanvasPush;
      canvas->pkt_duration -= kMaxCanvasPush;
    }
    canvasEnds[i] = frame->pts + frame->pkt_duration;
    result = av_buffersrc_add_frame(subtitleBuffers[i], frame);
    if (result < 0) return result;
    r = result;
  }
  return r;
}

int RenderSubtitleCanvas(MCCanvasSize size, AVSubtitle* subtitle, AVFrame* canvas) {
  if (!canvas) return AVERROR(EINVAL);
  av_frame_unref(canvas);
  canvas->width = size.width;
  canvas->height = size.height;
  canvas->format = kCanvasFormat;
  int result = av_frame_get_buffer(canvas, 0);
  if (result < 0) return result;
  // Zeroing every row gives a transparent canvas.
  std::memset(canvas->data[0], 0, static_cast<size_t>(canvas->linesize[0]) * size.height);
  for (unsigned i = 0; i < subtitle->num_rects; ++i) {
    const AVSubtitleRect* rect = subtitle->rects[i];
    if (rect->type != SUBTITLE_BITMAP) {
      av_log(nullptr, AV_LOG_WARNING, "sub2video: non-bitmap subtitle\n");
      continue;
    }
    if (rect->x < 0 || rect->x + rect->w > size.width || rect->y < 0 ||
        rect->y + rect->h > size.height || !rect->data[0] || !rect->data[1]) {
      av_log(nullptr, AV_LOG_WARNING, "sub2video: rectangle (%d %d %d %d) overflowing %d %d\n",
             rect->x, rect->y, rect->w, rect->h, size.width, size.height);
      continue;
    }
    // Each byte of data[0] selects a 32-bit colour from the palette in data[1].
    const auto* palette = reinterpret_cast<const uint32_t*>(rect->data[1]);
    for (int y = 0; y < rect->h; ++y) {
      const uint8_t* in = rect->data[0] + static_cast<ptrdiff_t>(y) * rect->linesize[0];
      auto* out = reinterpret_cast<uint32_t*>(canvas->data[0] +
                                              static_cast<ptrdiff_t>(rect->y + y) * canvas->linesize[0]) +
                  rect->x;
      for (int x = 0; x < rect->w; ++x) out[x] = palette[in[x]];
    }
  }
  canvas->pts = subtitle->pts;
  // An unknown end time is shown for 500 ms. Durations go from milliseconds to microseconds, so
  // start 0 and end 2000 give 2000000.
  if (subtitle->end_display_time == UINT32_MAX) subtitle->end_display_time = 500;
  const uint32_t shown = subtitle->end_display_time - subtitle->start_display_time;
  canvas->pkt_duration = av_rescale_q(shown, AVRational{1, 1000}, AVRational{1, 1000000});
  return 0;
}

}  // namespace tw::engine
