/*
 * Builds and drives an FFmpeg filter graph. Open discards any previous graph and derives a channel
 * mask from the default layout. It then creates one abuffer source per input, all in a single
 * format, and a sink restricted to that format, then parses the description between them and
 * configures the graph. Add copies samples into a fresh frame and feeds it to a source; Take
 * drains the sink into a converter. Close resets all three members; afterwards Add returns -1 and
 * Take returns 0 until Open succeeds again.
 */
#include "audioeffect/effects/AudioGraph.h"

#include "audioeffect/FfmpegHandles.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
}

#include <cstdio>

namespace ae {

void AudioGraph::GraphDeleter::operator()(AVFilterGraph* graph) const {
  avfilter_graph_free(&graph);
}

namespace {

struct InOutDeleter {
  void operator()(AVFilterInOut* io) const { avfilter_inout_free(&io); }
};

// Sets the sink to accept just the one format, layout, channel count and rate. Each list ends with
// -1, and all_channel_counts is 0 so that the count list applies.
int RestrictSink(AVFilterContext* sink, const AudioFormat& format, uint64_t layout) {
  const int fmts[] = {AeToFf(format.fmt), -1};
  const int64_t layouts[] = {static_cast<int64_t>(layout), -1};
  const int rates[] = {format.rate, -1};
  const int counts[] = {format.channels, -1};
  if (av_opt_set_int(sink, "all_channel_counts", 0, AV_OPT_SEARCH_CHILDREN) < 0 ||
      av_opt_set_int_list(sink, "sample_fmts", fmts, -1, AV_OPT_SEARCH_CHILDREN) < 0 ||
      av_opt_set_int_list(sink, "channel_layouts", layouts, -1, AV_OPT_SEARCH_CHILDREN) < 0 ||
      av_opt_set_int_list(sink, "channel_counts", counts, -1, AV_OPT_SEARCH_CHILDREN) < 0 ||
      av_opt_set_int_list(sink, "sample_rates", rates, -1, AV_OPT_SEARCH_CHILDREN) < 0) {
    return -1;
  }
  return 0;
}

}  // namespace

int AudioGraph::Open(const AudioFormat& format, int inputs, const std::string& description) {
  Close();
  const char* fmt_name = av_get_sample_fmt_name(static_cast<AVSampleFormat>(AeToFf(format.fmt)));
  if (!fmt_name || PlaneCount(format.fmt, format.channels) == 0 || format.rate < 1 || inputs < 1) {
    return -1;
  }
  AVChannelLayout layout;
  av_channel_layout_default(&layout, format.channels);
  // The mask is 0 when the default layout is not in native order.
  const uint64_t mask = layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0;
  av_channel_layout_uninit(&layout);

  graph_.reset(avfilter_graph_alloc());
  if (!graph_) return -1;
  // The graph runs on the caller's thread: effects start no threads.
  graph_->nb_threads = 1;
  format_ = format;
  const AVFilter* abuffer = avfilter_get_by_name("abuffer");
  const AVFilter* abuffersink = avfilter_get_by_name("abuffersink");
  std::unique_ptr<AVFilterInOut, InOutDeleter> outputs;
  for (int i = 0; i < inputs; ++i) {
    // With a time base of 1/rate, pts values count samples: at 44100 this gives
    // "time_base=1/44100:sample_rate=44100:..." followed by the format name and the mask in hex.
    char args[512];
    std::snprintf(args, sizeof args,
                  "time_base=1/%d:sample_rate=%d:sample_fmt=%s:channel_layout=0x%llx",
                  format.rate, format.rate, fmt_name, static_cast<unsigned long long>(mask));
    const std::string name = "in" + std::to_string(i);
    AVFilterContext* source = nullptr;
    if (avfilter_graph_create_filter(&source, abuffer, name.c_str(), args, nullptr,
                                     graph_.get()) < 0) {
      Close();
      return -1;
    }
    sources_.push_back(source);
    AVFilterInOut* io = avfilter_inout_alloc();
    if (!io) {
      Close();
      return -1;
    }
    io->name = av_strdup(name.c_str());
    io->filter_ctx = source;
    io->pad_idx = 0;
    // Each new entry goes in front, so the list runs from the last source back to in0; the parser
    // links by label, not by position.
    io->next = outputs.release();
    outputs.reset(io);
  }
  if (avfilter_graph_create_filter(&sink_, abuffersink, "out", nullptr, nullptr, graph_.get()) < 0 ||
      RestrictSink(sink_, format, mask) < 0) {
    Close();
    return -1;
  }
  std::unique_ptr<AVFilterInOut, InOutDeleter> sink_in(avfilter_inout_alloc());
  if (!sink_in) {
    Close();
    return -1;
  }
  // The label "out" is what connects [out] in the description to the sink.
  sink_in->name = av_strdup("out");
  sink_in->filter_ctx = sink_;
  sink_in->pad_idx = 0;
  // Ownership of both lists passes to the parser, which may take entries from them; whatever it
  // leaves is freed just below.
  AVFilterInOut* out_list = outputs.release();
  AVFilterInOut* in_list = sink_in.release();
  const int parsed =
      avfilter_graph_parse_ptr(graph_.get(), description.c_str(), &in_list, &out_list, nullptr);
  avfilter_inout_free(&in_list);
  avfilter_inout_free(&out_list);
  // Configuring the graph negotiates formats between the filters; a description that cannot fit
  // the sink restriction fails here.
  if (parsed < 0 || avfilter_graph_config(graph_.get(), nullptr) < 0) {
    Close();
    return -1;
  }
  return 0;
}

void AudioGraph::Close() {
  sources_.clear();
  sink_ = nullptr;
  graph_.reset();
}

int AudioGraph::Add(int input, AESmplBuf buffer, int offset, int n, int64_t pts) {
  // The input index must name an existing source, and at least one sample is needed.
  if (!graph_ || input < 0 || input >= static_cast<int>(sources_.size()) || n < 1) return -1;
  FramePtr frame(av_frame_alloc());
  if (!frame) return -1;
  frame->format = AeToFf(format_.fmt);
  av_channel_layout_default(&frame->ch_layout, format_.channels);
  frame->sample_rate = format_.rate;
  frame->nb_samples = n;
  frame->pts = pts;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return -1;
  // The samples are copied to the start of the frame's own planes, from the caller's frame offset.
  CopyFrames(format_.channels, format_.fmt, offset, n, buffer, 0, frame->extended_data);
  // With KEEP_REF the source takes its own reference, and FramePtr then frees this frame.
  return av_buffersrc_add_frame_flags(sources_[input], frame.get(), AV_BUFFERSRC_FLAG_KEEP_REF);
}

int AudioGraph::Take(CEffectRsmpl& converter) {
  if (!graph_) return 0;
  FramePtr frame(av_frame_alloc());
  if (!frame) return -1;
  int total = 0;
  for (;;) {
    const int got = av_buffersink_get_frame(sink_, frame.get());
    // EAGAIN and EOF both end the drain, returning the count moved so far.
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return total;
    if (got < 0) return got;
    converter.PushSamples(frame->extended_data, frame->nb_samples, 0);
    total += frame->nb_samples;
    // Unreferencing lets the same frame receive the next output.
    av_frame_unref(frame.get());
  }
}

}  // namespace ae
