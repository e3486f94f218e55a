/*
 * Turns decoded frames into frames for the encoder. InitConvert copies the decoder's and encoder's
 * size, pixel format, frame rate and time base, then ConfigureFilter builds a new
 * MCVideoFilterPlus from InitFilterGraph's buffer source and sink plus the effect steps.
 * SendFrameConvert rebuilds that graph when frame properties change, then pushes the frame.
 * FlushConvert closes the graph's input. GetFrameConvert drains the sink into pendingFrame and
 * uses lastFrame to repeat a picture across skipped output frame slots. Failures are recorded in
 * `error` along with the place name.
 */
#include "app/engine/video/MCImageConvertBase.h"

#include <algorithm>
#include <cmath>
#include <new>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
}

namespace tw::engine {

namespace {

constexpr const char* kConfigurePlace = "MCImageConvertBase::ConfigureFilter";

}  // namespace

MCImageConvertBase::MCImageConvertBase(const MCEffectParam& e, std::string embedded)
    : speed(e.speed),
      contrast(e.contrast),
      brightness(e.brightness),
      saturation(e.saturation),
      colourRed(e.colourRed),
      colourGreen(e.colourGreen),
      colourBlue(e.colourBlue),
      subtitleFile(e.subtitleFile),
      rotation(e.rotation),
      cropX(e.cropX),
      cropY(e.cropY),
      cropWidth(e.cropWidth),
      cropHeight(e.cropHeight),
      keepAspect(e.keepAspect),
      paletteFile(e.paletteFile),
      extraSegment(e.extraSegment),
      embeddedSubtitleFile(std::move(embedded)) {}

MCImageConvertBase::~MCImageConvertBase() = default;

int MCImageConvertBase::InitConvert(const AVCodecContext* decoder, const AVCodecContext* encoder,
                                    int64_t startPts) {
  // A frame kept from the previous input carries over. Its pts is rescaled from the old input time
  // base to the new decoder's when both are set, and a startPts other than -1 overrides it and the
  // pending frame's pts.
  if (lastFrame) {
    if (lastFrame->pts != AV_NOPTS_VALUE && inputTimeBase.num > 0 && decoder->pkt_timebase.num > 0) {
      lastFrame->pts = av_rescale_q(lastFrame->pts, inputTimeBase, decoder->pkt_timebase);
    }
    if (startPts != -1) {
      lastFrame->pts = startPts;
      if (pendingFrame) pendingFrame->pts = startPts;
    }
  }
  // The old graph goes first, and clearing flushed lets the new input be sent.
  filter.reset();
  flushed = false;
  inputHeight = decoder->height;
  inputWidth = decoder->width;
  // AV_PIX_FMT_NONE is replaced by 0 before it reaches the buffer arguments.
  inputFormat = decoder->pix_fmt == AV_PIX_FMT_NONE ? 0 : decoder->pix_fmt;
  inputFrameRate = decoder->framerate;
  inputTimeBase = decoder->pkt_timebase;
  sampleAspect = decoder->sample_aspect_ratio;
  outputHeight = encoder->height;
  outputWidth = encoder->width;
  outputFormat = encoder->pix_fmt;
  outputFrameRate = encoder->framerate;
  outputTimeBase = encoder->time_base;
  // Both frames are allocated only once and reused across InitConvert calls, so the last picture
  // survives a change of input.
  if (!lastFrame) lastFrame.reset(av_frame_alloc());
  if (!pendingFrame) pendingFrame.reset(av_frame_alloc());
  if (!lastFrame || !pendingFrame) {
    error.Set(AVERROR(ENOMEM), kConfigurePlace);
    return AVERROR(ENOMEM);
  }
  return ConfigureFilter();
}

int MCImageConvertBase::InitFilterGraph(AVFilterGraph** graph, AVFilterContext** source,
                                        AVFilterContext** sink) {
  FilterGraphPtr g(avfilter_graph_alloc());
  if (!g) return AVERROR(ENOMEM);
  // For 1920x1080, format 0, time base 1/90000 and aspect 0/1 this gives
  // "video_size=1920x1080:pix_fmt=0:time_base=1/90000:pixel_aspect=0/1".
  std::string args = "video_size=" + std::to_string(inputWidth) + "x" +
                     std::to_string(inputHeight) + ":pix_fmt=" + std::to_string(inputFormat) +
                     ":time_base=" + std::to_string(inputTimeBase.num) + "/" +
                     std::to_string(inputTimeBase.den) + ":pixel_aspect=" +
                     std::to_string(sampleAspect.num) + "/" + std::to_string(sampleAspect.den);
  if (inputFrameRate.num != 0 && inputFrameRate.den != 0) {
    args += ":frame_rate=" + std::to_string(inputFrameRate.num) + "/" +
            std::to_string(inputFrameRate.den);
  }
  if (gifOutput) {
    g->scale_sws_opts = av_strdup("flags=bilinear");
    if (!g->scale_sws_opts) return AVERROR(ENOMEM);
  }
  AVFilterContext* src = nullptr;
  AVFilterContext* snk = nullptr;
  int result = avfilter_graph_create_filter(&src, avfilter_get_by_name("buffer"), "bufferh",
                                            args.c_str(), nullptr, g.get());
  if (result >= 0) {
    result = avfilter_graph_create_filter(&snk, avfilter_get_by_name("buffersink"), "buffersinkh",
                                          nullptr, nullptr, g.get());
  }
  if (result >= 0) {
    // The -1 ends the list, so the sink accepts only the encoder's pixel format.
    const int formats[] = {outputFormat, -1};
    result = av_opt_set_int_list(snk, "pix_fmts", formats, -1, AV_OPT_SEARCH_CHILDREN);
  }
  // On failure g frees the graph together with any filters created in it.
  if (result < 0) return result;
  *graph = g.release();
  *source = src;
  *sink = snk;
  return 0;
}

int MCImageConvertBase::ConfigureFilter() {
  filter.reset(new (std::nothrow) MCVideoFilterPlus());
  flushed = false;
  int result = 0;
  auto fail = [this](int code) {
    error.Set(code, kConfigurePlace);
    return code;
  };
  if (!filter) return fail(AVERROR(ENOMEM));
  MCVideoFilterPlus& f = *filter;
  f.initializer = this;
  AVFilterGraph* graph = nullptr;
  result = InitFilterGraph(&graph, &f.source, &f.sink);
  if (result != 0) return fail(result);
  f.graph.reset(graph);
  // Each Add step links after f.head, so the order below is the order in the graph. Embedded
  // subtitles pass through colour, eq, rotation, crop and scaling, while the subtitle file joins
  // after rotation.
  f.head = f.source;
  f.width = inputWidth;
  f.height = inputHeight;
  f.timeBase = inputTimeBase;
  if (interlaced) f.AddDeinterlace();
  if (!embeddedSubtitleFile.empty()) {
    // Only the embedded subtitles get the source clock offset; the subtitle file uses 0.
    result = f.AddSubtitleSource(embeddedSubtitleFile.c_str(), inputWidth, inputHeight, sampleAspect,
                                 sourceClockStart);
    if (result != 0) return fail(result);
  }
  if (colourRed != 0 || colourGreen != 0 || colourBlue != 0) {
    f.AddColorBalance(colourRed, colourGreen, colourBlue);
  }
  if (contrast != 1 || brightness != 0 || saturation != 1) f.AddEq(contrast, brightness, saturation);
  if (rotation + streamRotation != 0) f.AddRotate(rotation + streamRotation);
  if (!subtitleFile.empty()) {
    result = f.AddSubtitleSource(subtitleFile.c_str(), inputWidth, inputHeight, sampleAspect);
    if (result != 0) return fail(result);
  }
  if (cropX != -1) f.AddCrop(cropWidth, cropHeight, cropX, cropY);
  if (speed != 1) f.AddSpeed(speed);
  if (!extraSegment.labels.empty()) f.SpliceSegment(extraSegment);
  // For example, 4/3 counts as odd, while 1/1, 2/1 and 0/1 do not.
  const bool aspectOdd = sampleAspect.num != 0 && sampleAspect.num != 1 && sampleAspect.den != 1;
  if (f.width != outputWidth || f.height != outputHeight || aspectOdd) {
    if (keepAspect) {
      AVRational sar = sampleAspect;
      // A zero or negative sample aspect is treated as square.
      if (sar.num == 0 || (sar.num < 0) != (sar.den < 0)) sar = AVRational{1, 1};
      // dar is the picture's display shape, for example square pixels at 1920x1080 give 16/9.
      const AVRational dar = av_mul_q(sar, AVRational{f.width, std::max(f.height, 1)});
      // Rounding an odd size down to even changes the shape by less than a
      // pixel: bars would only cover picture.
      const double fullWidth = dar.den ? static_cast<double>(outputHeight) * dar.num / dar.den : 0;
      const double fullHeight = dar.num ? static_cast<double>(outputWidth) * dar.den / dar.num : 0;
      // A display shape within a pixel of the output in either direction is scaled straight to the
      // output size, with no padding.
      const bool sameShape = std::fabs(fullWidth - outputWidth) < 1.0 || std::fabs(fullHeight - outputHeight) < 1.0;
      // The picture is fitted to the output height with its width rounded down to even, and fitted
      // to the width instead if that is too wide. For example, dar 4/3 into 1280x720 gives 960x720
      // padded at x 160, and dar 16/9 into 640x640 gives 640x360 padded at y 140.
      int64_t w = dar.den ? av_rescale(outputHeight, dar.num, dar.den) & ~1LL : outputWidth;
      int64_t h = outputHeight;
      if (w > outputWidth) {
        w = outputWidth;
        h = dar.num ? av_rescale(outputWidth, dar.den, dar.num) & ~1LL : outputHeight;
      }
      w = std::max<int64_t>(w, 1);
      h = std::max<int64_t>(h, 1);
      if (sameShape) {
        f.AddScale(outputWidth, outputHeight);
      } else {
        f.AddScale(static_cast<int32_t>(w), static_cast<int32_t>(h));
        f.AddPad(outputWidth, outputHeight, static_cast<int32_t>((outputWidth - w) / 2),
                 static_cast<int32_t>((outputHeight - h) / 2));
      }
    } else {
      f.AddScale(outputWidth, outputHeight);
    }
  }
  if (gifOutput) f.AddGifPalette(!paletteFile.empty(), paletteFile.c_str());
  if (!f.ConfigureGraph()) return fail(AVERROR_UNKNOWN);
  return 0;
}

int MCImageConvertBase::SendFrameConvert(AVFrame* frame) {
  // Frames without a pts are dropped, and EAGAIN asks for the next one.
  if (frame->pts == AV_NOPTS_VALUE) {
    av_frame_unref(frame);
    return AVERROR(EAGAIN);
  }
  if (frame->data[0]) {
    const bool frameInterlaced = frame->interlaced_frame != 0;
    // Only frames with picture data are compared, and a change rebuilds the graph, which also
    // clears flushed.
    if (frame->width != inputWidth || frame->height != inputHeight ||
        frame->format != inputFormat || frameInterlaced != interlaced ||
        frame->sample_aspect_ratio.num != sampleAspect.num ||
        frame->sample_aspect_ratio.den != sampleAspect.den) {
      inputWidth = frame->width;
      inputHeight = frame->height;
      inputFormat = frame->format;
      interlaced = frameInterlaced;
      sampleAspect = frame->sample_aspect_ratio;
      const int result = ConfigureFilter();
      if (result != 0) return result;
    }
  }
  // Once flushed, only a rebuild accepts frames again.
  if (!filter || !filter->configured || flushed) return AVERROR(EINVAL);
  const int r = filter->PushFrame(frame);
  // EAGAIN and EOF are passed back without being recorded as errors.
  if (r == 0 || r == AVERROR(EAGAIN) || r == AVERROR_EOF) return r;
  error.Set(r, "MCImageConvertBase::SendFrameConvert");
  return r;
}

int MCImageConvertBase::FlushConvert() {
  if (flushed) return 0;
  flushed = true;
  // Without a graph there is nothing to drain; GetFrameConvert ends at once.
  if (!filter || !filter->configured) return 0;
  // A null frame marks end of input at the buffer source.
  const int result = av_buffersrc_add_frame(filter->source, nullptr);
  if (result < 0) {
    error.Set(result, "MCImageConvertBase::SendFrameConvert");
    return result;
  }
  return 0;
}

int MCImageConvertBase::GetFrameConvert(AVFrame* out) {
  av_frame_unref(out);
  for (;;) {
    const bool haveLast = lastFrame && lastFrame->buf[0];
    const bool havePending = pendingFrame && pendingFrame->buf[0];
    // The first picture is taken over with lastFrame's own pts (0 if it has none), so it fills the
    // slots up to the pending frame's time.
    if (!haveLast && havePending) {
      const int64_t keep = lastFrame->pts == AV_NOPTS_VALUE ? 0 : lastFrame->pts;
      const int result = av_frame_ref(lastFrame.get(), pendingFrame.get());
      if (result < 0) {
        error.Set(result, "MCImageConvertBase::GetFrameConvert");
        return result;
      }
      lastFrame->pts = keep;
      continue;
    }
    if (haveLast && havePending) {
      auto index = [this](int64_t p) {
        return std::llrint(av_q2d(outputTimeBase) * static_cast<double>(p) * av_q2d(outputFrameRate));
      };
      // Each pts is converted to an output frame slot: seconds times frame rate, rounded.
      const int64_t a = index(lastFrame->pts);
      const int64_t b = index(pendingFrame->pts);
      int result = 0;
      // Take time base 1/1000 at 25 fps, with last at pts 0 and pending at 120: slots 0 and 3.
      // Successive calls return the last picture at 40, then at 80, and then the pending frame at
      // 120, which becomes last.
      if (b - a > 1) {
        lastFrame->pts = av_rescale_q(a + 1, av_inv_q(outputFrameRate), outputTimeBase);
        result = av_frame_ref(out, lastFrame.get());
      } else {
        result = av_frame_ref(out, pendingFrame.get());
        if (result >= 0) {
          av_frame_unref(lastFrame.get());
          av_frame_move_ref(lastFrame.get(), pendingFrame.get());
        }
      }
      if (result < 0) error.Set(result, "MCImageConvertBase::GetFrameConvert");
      return result;
    }
    // Without a graph the stream ends only after FlushConvert.
    if (!filter || !filter->configured) return flushed ? AVERROR_EOF : AVERROR(EAGAIN);
    av_frame_unref(pendingFrame.get());
    const int result = av_buffersink_get_frame_flags(filter->sink, pendingFrame.get(), 0);
    if (result < 0) {
      if (result != AVERROR(EAGAIN) && result != AVERROR_EOF) {
        error.Set(result, "MCImageConvertBase::GetFrameConvert");
      }
      return result;
    }
    // A frame without a buffer returns 0 with out left empty.
    if (!pendingFrame->buf[0]) return 0;
    // Sink time is moved to the encoder's time base before the slot pairing above.
    pendingFrame->pts = av_rescale_q(pendingFrame->pts, av_buffersink_get_time_base(filter->sink),
                                     outputTimeBase);
  }
}

}  // namespace tw::engine
