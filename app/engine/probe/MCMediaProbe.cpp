/*
 * Opens a file with the engine's demuxer and fills a heap-allocated MCMediaInfo from the FFmpeg
 * format context: the container name and tags, then one entry for each audio, video and subtitle
 * stream. Probe has to run first, because ReadMediaInfo reads the demuxer that Probe creates, and
 * the streams at the demuxer's audioIndex and videoIndex become bestAudio and bestVideo. Missing
 * or implausible bit rates and durations are replaced from the MediaInfo library, and a file
 * without a usable stream gives null.
 */
#include "app/engine/probe/MCMediaProbe.h"

#include "app/engine/probe/MediaInfoFallback.h"
#include "app/engine/MCError.h"
#include "app/engine/MediaText.h"
#include "app/engine/StreamUtils.h"

#include <charconv>
#include <cwctype>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace tw::engine {

namespace {

double StreamSeconds(const AVStream* stream) {
  // The duration is rounded to whole milliseconds before it is turned into seconds, and a negative
  // result is reported as 0.
  const int64_t ms = av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000});
  const double seconds = ms / 1000.0;
  return seconds >= 0 ? seconds : 0;
}

std::map<std::string, std::string> StreamTags(const AVStream* stream) {
  std::map<std::string, std::string> tags;
  const AVDictionaryEntry* entry = nullptr;
  // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, so all tags are copied with their
  // keys as FFmpeg spells them.
  while ((entry = av_dict_get(stream->metadata, "", entry, AV_DICT_IGNORE_SUFFIX))) {
    tags[entry->key] = entry->value;
  }
  return tags;
}

MCAudioStreamInfo ReadAudio(const AVStream* stream, MCMediaInfo& info) {
  MCAudioStreamInfo audio;
  const AVCodecParameters* par = stream->codecpar;
  audio.streamIndex = stream->index;
  audio.channels = par->ch_layout.nb_channels;
  audio.sampleRate = par->sample_rate;
  audio.bitRate = par->bit_rate / 1000.0;
  audio.duration = StreamSeconds(stream);
  audio.timeBase = stream->time_base;
  // Each audio stream's tags go into the file's tags with overwrite on, so when a key is shared
  // the last audio stream read wins over the container.
  info.ReadTags(stream->metadata, true);
  audio.codecId = par->codec_id;
  audio.bitsPerRawSample = par->bits_per_raw_sample;
  audio.codecName = avcodec_get_name(par->codec_id);
  audio.streamTags = StreamTags(stream);
  return audio;
}

MCVideoStreamInfo ReadVideo(AVFormatContext* ctx, AVStream* stream) {
  MCVideoStreamInfo video;
  const AVCodecParameters* par = stream->codecpar;
  video.streamIndex = stream->index;
  video.codecName = Utf8ToWString(avcodec_get_name(par->codec_id));
  video.width = par->width;
  video.height = par->height;
  video.sampleAspect = par->sample_aspect_ratio;
  video.resolution = std::to_wstring(par->width) + L"x" + std::to_wstring(par->height);
  video.duration = StreamSeconds(stream);
  video.frameRate = SanitizeFrameRate(stream, av_guess_frame_rate(ctx, stream, nullptr));
  const AVRational base = stream->r_frame_rate;
  if (base.den > 0 && base.num > 0) {
    // The duration is multiplied by the frame rate: 10 s at 30000/1001 gives 10 / 1001 * 30000 =
    // 299.7, which is truncated to 299.
    video.frameCount = static_cast<int64_t>(video.duration / base.den * base.num);
  }
  video.bitRate = par->bit_rate / 1000;
  video.timeBase = stream->time_base;
  video.codecId = par->codec_id;
  video.streamTags = StreamTags(stream);
  const double rotation = GetStreamRotation(stream);
  if (rotation != 0) {
    // Not printf: the user's locale (set by the toolkit) may use a decimal comma.
    char text[64];
    const auto end = std::to_chars(text, text + sizeof(text), rotation, std::chars_format::fixed, 6);
    // Fixed with six decimals, 90 is written as "90.000000"; if to_chars fails, the tag is an
    // empty string.
    video.streamTags["rotate"] = std::string(text, end.ec == std::errc() ? end.ptr : text);
  }
  return video;
}

}  // namespace

MCMediaInfo* MCMediaProbe::Probe(const char* input_path) {
  // A fresh demuxer is made on every call, before the path check, so FailureCause always has one
  // to inspect; the run flag is wired in before the open.
  demuxer = std::make_unique<MCDeMuxerBase>();
  demuxer->SetRunFlag(&keepRunning);
  if (!input_path) return nullptr;
  path = Utf8ToWString(input_path);
  if (demuxer->InitDeMuxer(input_path, nullptr) < 0) return nullptr;
  return ReadMediaInfo();
}

core::FailCause MCMediaProbe::FailureCause() const {
  // Only a demuxer that recorded an error code or cause decides; otherwise, as for a null path or
  // a file without a usable stream, the answer is Unreadable.
  if (demuxer && (demuxer->error.code != 0 || demuxer->error.cause != core::FailCause::None))
    return MCErrorCause(demuxer->error);
  return core::FailCause::Unreadable;
}

MCMediaInfo* MCMediaProbe::ReadMediaInfo() {
  auto info = std::make_unique<MCMediaInfo>();
  info->path = path;
  info->fileSize = GetFileSize64(path);
  AVFormatContext* ctx = demuxer->Context();
  // ctx->duration is in microseconds; -1 marks an unknown duration, which the MediaInfo step below
  // replaces.
  info->duration = ctx->duration == AV_NOPTS_VALUE ? -1.0 : ctx->duration / 1000000.0;
  if (ctx->iformat && ctx->iformat->name) {
    std::wstring name = Utf8ToWString(ctx->iformat->name);
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(c));
    info->formatName = name;
    info->formatNameList = SplitWString(name, L",");
    info->tags.AddFormatNames(ctx->iformat->name);
  }
  info->ReadTags(ctx->metadata, true);

  for (unsigned i = 0; i < ctx->nb_streams; ++i) {
    AVStream* stream = ctx->streams[i];
    switch (stream->codecpar->codec_type) {
      case AVMEDIA_TYPE_AUDIO: {
        info->hasAudio = true;
        MCAudioStreamInfo audio = ReadAudio(stream, *info);
        // When no audio stream matches the demuxer's choice, bestAudio keeps its defaults, and its
        // 0 bit rate then triggers the MediaInfo lookup.
        if (static_cast<int>(i) == demuxer->audioIndex) info->bestAudio = audio;
        info->audioStreams.push_back(std::move(audio));
        break;
      }
      case AVMEDIA_TYPE_VIDEO: {
        info->hasVideo = true;
        MCVideoStreamInfo video = ReadVideo(ctx, stream);
        if (static_cast<int>(i) == demuxer->videoIndex) info->bestVideo = video;
        info->videoStreams.push_back(std::move(video));
        break;
      }
      case AVMEDIA_TYPE_SUBTITLE: {
        info->hasSubtitle = true;
        MCSubtitleStreamInfo subtitle;
        subtitle.codecId = stream->codecpar->codec_id;
        subtitle.streamIndex = stream->index;
        subtitle.codecName = avcodec_get_name(stream->codecpar->codec_id);
        subtitle.streamTags = StreamTags(stream);
        info->subtitleStreams.push_back(std::move(subtitle));
        break;
      }
      default:
        break;
    }
  }

  const int64_t container_rate = ctx->bit_rate;
  double& audio_rate = info->bestAudio.bitRate;
  // A stream rate above the whole container's is not believed, and with a container rate of 0
  // every positive rate fails this test; the MediaInfo answer is taken only when it is positive.
  if (audio_rate <= 0 || static_cast<int64_t>(audio_rate * 1000) > container_rate) {
    const double fallback = GetAudioBitRateByMediaInfo(path);
    if (fallback > 0) audio_rate = fallback;
  }
  if (audio_rate < 0) audio_rate = 0;

  int64_t& video_rate = info->bestVideo.bitRate;
  // Unlike audio, the MediaInfo answer replaces the rate even when it is 0, and then the
  // container's rate is used: 800000 bit/s gives 800 kbit/s.
  if (video_rate < 1 || video_rate * 1000 > container_rate) {
    video_rate = GetVideoBitRateByMediaInfo(path);
    if (video_rate < 1) video_rate = container_rate / 1000;
  }

  // This covers both an unknown (-1) and a zero duration, and the MediaInfo value also overwrites
  // the durations FFmpeg gave the best streams.
  if (info->duration <= 0) {
    info->duration = GetDurationByMediaInfo(path);
    info->bestAudio.duration = info->duration;
    info->bestVideo.duration = info->duration;
  }

  const bool usable_audio =
      info->hasAudio && info->bestAudio.sampleRate != 0 && info->bestAudio.channels != 0;
  const bool usable_video =
      info->hasVideo && info->bestVideo.width != 0 && info->bestVideo.height != 0;
  // Returning here lets the unique_ptr free the description; otherwise ownership passes to the
  // caller.
  if (!usable_audio && !usable_video && !info->hasSubtitle) return nullptr;
  return info.release();
}

}  // namespace tw::engine
