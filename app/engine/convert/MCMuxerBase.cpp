/*
 * Wraps one FFmpeg output context from creation to trailer. InitOutputFmt picks the muxer from the
 * format name or, without one, from the path; AddStream copies encoder parameters into a new
 * stream, corrects them for a few containers and hands the final values back; WriteHead opens the
 * file and writes the header, after which WritePacket interleaves packets and WriteTrailer
 * finishes. GetDefaultCodecs reads the format's defaults and replaces some of them by extension
 * list. Failures are recorded in error with their place.
 */
#include "app/engine/convert/MCMuxerBase.h"

#include "app/engine/MediaText.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace tw::engine {

void OutputContextDeleter::operator()(AVFormatContext* ctx) const {
  // Only formats that write a file own pb; unique_ptr never calls this with null.
  if (!(ctx->oformat->flags & AVFMT_NOFILE)) avio_closep(&ctx->pb);
  avformat_free_context(ctx);
}

namespace {

bool NameIs(const AVFormatContext* ctx, const char* name) {
  return ctx && ctx->oformat && ctx->oformat->name && std::strcmp(ctx->oformat->name, name) == 0;
}

bool ExtensionsAre(const AVOutputFormat* format, const char* list) {
  // The whole list must match: "mp4" does not match a list "mp4,m4a".
  return format && format->extensions && std::strcmp(format->extensions, list) == 0;
}

int Override(const AVOutputFormat* format,
             std::initializer_list<std::pair<const char*, int>> table, int fallback) {
  // The first matching entry wins; no match keeps the fallback.
  for (const auto& [list, codec] : table) {
    if (ExtensionsAre(format, list)) return codec;
  }
  return fallback;
}

}  // namespace

int MCMuxerBase::InitOutputFmt(const char* output_path, const char* format) {
  int result = AVERROR(EINVAL);
  if (output_path) {
    AVFormatContext* ctx = nullptr;
    result = avformat_alloc_output_context2(&ctx, nullptr, format, output_path);
    if (result >= 0 && ctx) {
      path = output_path;
      formatContext.reset(ctx);
      return 0;
    }
    // A success code with no context still fails, as out of memory.
    if (result >= 0) result = AVERROR(ENOMEM);
  }
  error.Set(result, "MCMuxerBase::InitOutputFmt");
  return result;
}

int MCMuxerBase::AddStream(AVCodecParameters* parameters, AVRational* timeBase) {
  constexpr const char* kPlace = "MCMuxerBase::AddStream";
  if (!formatContext || !parameters || !timeBase) {
    error.Set(AVERROR(EINVAL), kPlace);
    return AVERROR(EINVAL);
  }
  const AVCodec* codec = avcodec_find_encoder(parameters->codec_id);
  AVStream* stream = avformat_new_stream(formatContext.get(), codec);
  if (!stream) {
    error.Set(AVERROR(ENOMEM), kPlace);
    return AVERROR(ENOMEM);
  }
  // avcodec_parameters_copy overwrites codec_tag; putting the stream's own tag back keeps the
  // encoder's tag out of the container.
  const uint32_t tag = stream->codecpar->codec_tag;
  int result = avcodec_parameters_copy(stream->codecpar, parameters);
  if (result < 0) {
    error.Set(result, kPlace);
    return result;
  }
  stream->codecpar->codec_tag = tag;
  stream->time_base = *timeBase;
  AVCodecParameters* par = stream->codecpar;
  const AVFormatContext* ctx = formatContext.get();
  if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
    AdjustVideoStream(stream);
  } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
    if (NameIs(ctx, "flv") || NameIs(ctx, "swf")) {
      // FLV and SWF only take 11025, 22050 or 44100 Hz here: 48000 becomes 44100, and more than
      // two channels become the default stereo layout.
      if (par->sample_rate != 11025 && par->sample_rate != 22050 && par->sample_rate != 44100) {
        par->sample_rate = 44100;
      }
      if (par->ch_layout.nb_channels > 2) av_channel_layout_default(&par->ch_layout, 2);
    } else if (NameIs(ctx, "mxf")) {
      par->sample_rate = 48000;
    } else if (NameIs(ctx, "wtv")) {
      // WTV raises rates below 44100, so 22050 becomes 44100; higher ones stay.
      if (par->sample_rate < 44100) par->sample_rate = 44100;
    }
  }
  *timeBase = stream->time_base;
  avcodec_parameters_copy(parameters, stream->codecpar);
  return stream->index;
}

void MCMuxerBase::AdjustVideoStream(AVStream* stream) {
  const AVFormatContext* ctx = formatContext.get();
  AVRational& tb = stream->time_base;
  if (NameIs(ctx, "mxf")) {
    // MXF rounds the rate to 30 or 60: 1/25 gives r 25 and 1/30, 1/50 gives 1/60, and a zero
    // numerator gives 1/30.
    const int r = tb.num ? tb.den / tb.num : 0;
    tb = AVRational{1, r <= 30 ? 30 : 60};
  } else if (NameIs(ctx, "amv")) {
  } else if (NameIs(ctx, "mp3") || NameIs(ctx, "flac")) {
    // In these audio containers the video stream is marked as an attached picture, as is video in
    // ASF written to a .wma path.
    stream->disposition |= AV_DISPOSITION_ATTACHED_PIC;
  } else if (NameIs(ctx, "asf")) {
    if (ctx->url && GetExtensionA(ctx->url) == "wma") stream->disposition |= AV_DISPOSITION_ATTACHED_PIC;
  } else if (NameIs(ctx, "gif")) {
    // GIF caps the rate at 100: 1/120 becomes 1/100; a numerator above the denominator gives r 0
    // and leaves the time base alone.
    if (tb.num != 0) {
      int r = tb.den / tb.num;
      if (r > 100) r = 100;
      if (r != 0) tb = AVRational{1, r};
    }
  }
}

MCDefaultCodecs MCMuxerBase::GetDefaultCodecs() const {
  MCDefaultCodecs codecs;
  const AVOutputFormat* format = formatContext ? formatContext->oformat : nullptr;
  if (!format) return codecs;
  codecs.video = format->video_codec;
  codecs.audio = format->audio_codec;
  // The subtitle default is sorted by its descriptor: text subtitles go to textSubtitle,
  // everything else to bitmapSubtitle.
  if (format->subtitle_codec != AV_CODEC_ID_NONE) {
    const AVCodecDescriptor* desc = avcodec_descriptor_get(format->subtitle_codec);
    if (desc && (desc->props & AV_CODEC_PROP_TEXT_SUB)) {
      codecs.textSubtitle = format->subtitle_codec;
    } else {
      codecs.bitmapSubtitle = format->subtitle_codec;
    }
  }
  codecs.video = Override(format,
                          {{"avi", AV_CODEC_ID_H264}, {"flv", AV_CODEC_ID_H264},
                           {"wtv", AV_CODEC_ID_H264}, {"ts,m2t,m2ts,mts", AV_CODEC_ID_H264},
                           {"rm,ra", AV_CODEC_ID_RV20}, {"webm", AV_CODEC_ID_VP8},
                           {"ogv", AV_CODEC_ID_VP8}, {"asf,wmv,wma", AV_CODEC_ID_MPEG4}},
                          codecs.video);
  codecs.textSubtitle = Override(format,
                                 {{"mp4", AV_CODEC_ID_MOV_TEXT}, {"mov", AV_CODEC_ID_MOV_TEXT},
                                  {"3gp", AV_CODEC_ID_MOV_TEXT}, {"mkv", AV_CODEC_ID_ASS},
                                  {"webm", AV_CODEC_ID_WEBVTT}},
                                 codecs.textSubtitle);
  codecs.bitmapSubtitle = Override(
      format, {{"mp4", AV_CODEC_ID_DVD_SUBTITLE}, {"mkv", AV_CODEC_ID_DVD_SUBTITLE}},
      codecs.bitmapSubtitle);
  codecs.audio = Override(format, {{"mkv", AV_CODEC_ID_AAC}, {"webm", AV_CODEC_ID_VORBIS}},
                          codecs.audio);
  return codecs;
}

int MCMuxerBase::WriteHead(AVDictionary* options) {
  constexpr const char* kPlace = "MCMuxerBase::WriteHead";
  if (!formatContext) {
    error.Set(AVERROR(EINVAL), kPlace);
    return AVERROR(EINVAL);
  }
  AVFormatContext* ctx = formatContext.get();
  AVDictionary* opts = nullptr;
  // The options are copied so the caller's dictionary is left as it was.
  av_dict_copy(&opts, options, 0);
  if (NameIs(ctx, "mp3")) av_dict_set(&opts, "id3v2_version", "3", 0);
  // Above 4 GiB a plain RIFF header would wrap; the file becomes RF64.
  if (NameIs(ctx, "wav")) av_dict_set(&opts, "rf64", "auto", AV_DICT_DONT_OVERWRITE);
  int result = 0;
  if (!(ctx->oformat->flags & AVFMT_NOFILE)) {
    result = avio_open(&ctx->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) {
      av_dict_free(&opts);
      error.Set(result, kPlace);
      return result;
    }
    // The flag is set before the header is written, so a file whose header failed still reports
    // FileOpened and can be removed.
    fileOpened = true;
  }
  result = avformat_write_header(ctx, &opts);
  av_dict_free(&opts);
  if (result >= 0) return 0;
  error.Set(result, kPlace);
  return result;
}

int MCMuxerBase::WritePacket(AVPacket* packet) {
  // Packets above 1 GiB (1 << 30 bytes) are released and refused with ENOSPC, without an entry in
  // error.
  if (packet->size > (1 << 30)) {
    av_packet_unref(packet);
    return AVERROR(ENOSPC);
  }
  const int result = av_interleaved_write_frame(formatContext.get(), packet);
  if (result == 0) return 0;
  error.Set(result, "MCMuxerBase::WritePacket");
  return result;
}

int MCMuxerBase::WriteTrailer() {
  if (!formatContext) {
    error.Set(AVERROR(EINVAL), "MCMuxerBase::WriteTrailer");
    return AVERROR(EINVAL);
  }
  const int result = av_write_trailer(formatContext.get());
  if (result != 0) error.Set(result, "MCMuxerBase::WriteTrailer");
  return result;
}

}  // namespace tw::engine
