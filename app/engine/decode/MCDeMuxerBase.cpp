#include "app/engine/decode/MCDeMuxerBase.h"

#include "app/engine/FfmpegGlobal.h"
#include "app/engine/decode/MCaacFmtBugfixer.h"
#include "app/engine/decode/MCswfFmtBugfixer.h"
#include "app/engine/MediaText.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/avutil.h>
}

namespace tw::engine {

namespace {

constexpr const char* kInitPlace = "MCDeMuxerBase::InitDeMuxer";

using FixerFactory = std::function<std::shared_ptr<IFmtBugfixer>()>;

std::map<std::string, FixerFactory> FixerRegistry() {
  return {
      {"aac", [] { return std::make_shared<MCaacFmtBugfixer>(); }},
      {"swf", [] { return std::make_shared<MCswfFmtBugfixer>(); }},
  };
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

void RepairCodecIds(AVFormatContext* ctx) {
  for (unsigned i = 0; i < ctx->nb_streams; ++i) {
    AVCodecParameters* par = ctx->streams[i]->codecpar;
    if (par->codec_type != AVMEDIA_TYPE_VIDEO || par->codec_tag == 0 ||
        par->codec_id != AV_CODEC_ID_NONE) {
      continue;
    }
    if (par->codec_tag == MKTAG('H', '2', '6', '4')) {
      par->codec_id = AV_CODEC_ID_H264;
    } else if (par->codec_tag == MKTAG('H', '2', '6', '5') ||
               par->codec_tag == MKTAG('H', 'E', 'V', 'C')) {
      par->codec_id = AV_CODEC_ID_HEVC;
    }
  }
}

// Whether the first bytes of the file look like any format FFmpeg reads,
// whatever its name.
bool KnownByContent(const char* path) {
  constexpr size_t kProbeBytes = 64 * 1024;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path, "rb"), &std::fclose);
  if (!f) return true;  // unreadable now: no judgement on its content
  std::vector<unsigned char> bytes(kProbeBytes + AVPROBE_PADDING_SIZE, 0);
  const size_t got = std::fread(bytes.data(), 1, kProbeBytes, f.get());
  AVProbeData probe{};
  probe.filename = "";
  probe.buf = bytes.data();
  probe.buf_size = static_cast<int>(got);
  int score = AVPROBE_SCORE_RETRY;
  return av_probe_input_format2(&probe, 1, &score) != nullptr;
}

}  // namespace

std::string MapTransportStreamName(const std::string& ext) {
  if (ext == "mpeg") return "mpg";
  if (ext == "wma" || ext == "asf") return "wmv";
  if (ext == "ts" || ext == "m2t" || ext == "m2ts" || ext == "mts") return "mpegts";
  return ext;
}

int MCDeMuxerBase::InterruptCallback(void* opaque) {
  auto* self = static_cast<MCDeMuxerBase*>(opaque);
  if (self->runFlag && self->runFlag->load() == 0) return 1;
  if (self->runWord && self->runWord->load() == 0) return 1;
  return self->interrupted.load() ? 1 : 0;
}

void MCDeMuxerBase::SetInterrupt() { interrupted = true; }

int MCDeMuxerBase::InitDeMuxer(const char* input_path, AVDictionary** options) {
  DictionaryPtr local(options ? *options : nullptr);
  if (options) *options = nullptr;
  if (!input_path) {
    error.Set(AVERROR(EINVAL), kInitPlace);
    return AVERROR(EINVAL);
  }
  // Only regular files: opening a FIFO waits for a writer, beyond the reach
  // of the interrupt callback. What does not exist is left to FFmpeg to report.
  struct stat info {};
  if (::stat(input_path, &info) == 0 && !S_ISREG(info.st_mode)) {
    error.Set(AVERROR(EINVAL), kInitPlace);
    // A folder or a device is no file to read, on this page as on the others.
    error.SetCause(core::FailCause::FileAccess);
    return AVERROR(EINVAL);
  }
  EnsureFfmpegRegistered();
  path = input_path;
  formatContext.reset();
  videoIndex = audioIndex = subtitleIndex = -1;

  auto fail = [this](int code) {
    error.Set(code, kInitPlace);
    return code;
  };
  auto open = [&](const AVInputFormat* forced, InputContextPtr& out) {
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) return AVERROR(ENOMEM);
    raw->interrupt_callback.callback = &MCDeMuxerBase::InterruptCallback;
    raw->interrupt_callback.opaque = this;
    AVDictionary* dict = nullptr;
    int result = av_dict_copy(&dict, local.get(), 0);
    if (result < 0) {
      avformat_free_context(raw);
      return result;
    }
    // On failure avformat_open_input frees the context itself.
    result = avformat_open_input(&raw, input_path, forced, &dict);
    av_dict_free(&dict);
    if (result < 0) return result;
    out.reset(raw);
    return 0;
  };

  AVDictionary* opts = local.release();
  av_dict_set(&opts, "scan_all_pmts", "1", AV_DICT_DONT_OVERWRITE);
  // Inputs are local files. A playlist recognised by its content would
  // otherwise fetch the addresses inside it, whatever the file is called.
  av_dict_set(&opts, "protocol_whitelist", "file", 0);
  av_dict_set(&opts, "probesize", "100M", AV_DICT_DONT_OVERWRITE);
  local.reset(opts);

  // Opens and reads the stream information.
  auto open_and_read = [&](const AVInputFormat* forced, InputContextPtr& out) {
    int result = open(forced, out);
    if (result < 0) return result;
    RepairCodecIds(out.get());
    return avformat_find_stream_info(out.get(), nullptr);
  };

  InputContextPtr ctx;
  const std::string ext = GetExtensionA(path);
  int result = 0;
  if (MapTransportStreamName(Lower(ext)) == "mpegts" || ext == "ykv") {
    // A forced transport-stream open accepts any file; other content shows
    // up as no streams at all, and then the content decides.
    result = open_and_read(av_find_input_format("mpegts"), ctx);
    if (result < 0 || ctx->nb_streams == 0) {
      ctx.reset();
      result = open_and_read(nullptr, ctx);
    }
  } else {
    result = open_and_read(nullptr, ctx);
  }
  local.reset();
  if (result < 0) {
    fail(result);
    // Data no demuxer knows by its content is no media file (a text file
    // under a media name, which a demuxer may still try for its name), not
    // a damaged one.
    if (result != AVERROR_EXIT && !KnownByContent(input_path)) error.SetCause(core::FailCause::Unreadable);
    return result;
  }
  if (ctx->pb) ctx->pb->eof_reached = 0;

  videoIndex = av_find_best_stream(ctx.get(), AVMEDIA_TYPE_VIDEO, videoIndex, -1, nullptr, 0);
  audioIndex =
      av_find_best_stream(ctx.get(), AVMEDIA_TYPE_AUDIO, audioIndex, videoIndex, nullptr, 0);
  subtitleIndex = av_find_best_stream(ctx.get(), AVMEDIA_TYPE_SUBTITLE, subtitleIndex,
                                      audioIndex >= 0 ? audioIndex : videoIndex, nullptr, 0);
  // "None found" is an answer here, not a failure.
  if (videoIndex < 0) videoIndex = -1;
  if (audioIndex < 0) audioIndex = -1;
  if (subtitleIndex < 0) subtitleIndex = -1;

  auto registry = FixerRegistry();
  auto it = registry.find(ctx->iformat->name ? ctx->iformat->name : "");
  if (it != registry.end()) {
    std::shared_ptr<IFmtBugfixer> fixer = it->second();
    fixer->FixFormat(ctx.get());
  }
  formatContext = std::move(ctx);
  return 0;
}

int MCDeMuxerBase::GetStreamPacket(AVPacket* packet) {
  av_packet_unref(packet);
  if (!formatContext) return 0;
  const int result = av_read_frame(formatContext.get(), packet);
  if (result == 0) {
    if (packet->pts == AV_NOPTS_VALUE) packet->pts = packet->dts;
  } else if (result == AVERROR_EOF || result == AVERROR(EAGAIN)) {
    error.code = result;
  } else {
    error.Set(result, "MCDeMuxerBase::GetStreamPacket");
  }
  return result;
}

int MCDeMuxerBase::GetAttachedPic(AVPacket* packet) {
  av_packet_unref(packet);
  if (!formatContext) return 0;
  AVFormatContext* ctx = formatContext.get();
  AVStream* stream = nullptr;
  if (videoIndex >= 0 && (ctx->streams[videoIndex]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
    stream = ctx->streams[videoIndex];
  } else {
    for (unsigned i = 0; i < ctx->nb_streams && !stream; ++i) {
      if (ctx->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC) stream = ctx->streams[i];
    }
  }
  if (!stream) return 0;
  const int result = av_packet_ref(packet, &stream->attached_pic);
  if (result < 0) error.Set(result, "MCDeMuxerBase::GetAttachedPic");
  return result;
}

void MCDeMuxerBase::DiscardStream(unsigned index) {
  if (formatContext && index < formatContext->nb_streams) {
    formatContext->streams[index]->discard = AVDISCARD_ALL;
  }
}

int MCDeMuxerBase::SeekStream(int index, int64_t time, bool toStart) {
  if (!formatContext) return 0;
  AVFormatContext* ctx = formatContext.get();
  const bool discontinuous = (ctx->iformat->flags & AVFMT_TS_DISCONT) &&
                             std::string(ctx->iformat->name ? ctx->iformat->name : "") != "ogg";
  if ((toStart && discontinuous) || time == ctx->start_time) time = ctx->start_time;
  const int result =
      avformat_seek_file(ctx, index, INT64_MIN, time, INT64_MAX, AVSEEK_FLAG_BACKWARD);
  if (result != 0) error.Set(result, "MCDeMuxerBase::SeekStream");
  return result;
}

}  // namespace tw::engine
