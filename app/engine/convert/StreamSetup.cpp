// What StateInit decides per stream: drop, copy or re-encode, with which
// codec and parameters; then the conversion stages.
#include "app/engine/EncoderCaps.h"
#include "app/engine/MediaText.h"
#include "app/engine/probe/MCMediaTags.h"
#include "app/engine/StreamUtils.h"
#include "app/engine/convert/MCStates.h"

#include <cmath>
#include <cstring>
#include <string>

extern "C" {
#include <libavutil/display.h>
}

namespace tw::engine {

namespace {

// Rates whose halves select the low table in DerivedAudioBitRate.
constexpr int kMpeg1Rates[] = {44100, 48000, 32000};
// Bit rates in kbit/s, 14 each, searched for the first at or above the wanted rate.
constexpr int kLayer2Mpeg1[] = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
constexpr int kLayer3Mpeg1[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr int kLowRateTable[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

// Lets unique_ptr free codec parameters through FFmpeg.
struct ParametersDeleter {
  void operator()(AVCodecParameters* p) const { avcodec_parameters_free(&p); }
};
using ParametersPtr = std::unique_ptr<AVCodecParameters, ParametersDeleter>;

AVRational StreamFrameRate(MCStateMachine* m, AVStream* stream) {
  return SanitizeFrameRate(stream, av_guess_frame_rate(m->InputContext(), stream, nullptr));
}

// The options go to a raw dictionary for InitDeCoder and whatever is left in it is freed, on
// success or failure.
int OpenDecoder(MCDeCoderBase& decoder, const AVStream* stream) {
  DictionaryPtr opts = DecoderThreadOptions();
  AVDictionary* raw = opts.release();
  const int result = decoder.InitDeCoder(stream->codecpar, stream->time_base, &raw);
  av_dict_free(&raw);
  return result;
}

// Bit rate in bit/s from the sample rate, after raising it to at least 8000: 16000 for each whole
// 2000 Hz, e.g. 44100 Hz gives 22 * 16000 = 352000. Vorbis takes a third and Opus half. For MP2
// and MP3 the rate is also changed in the caller and the value snapped up the table: MP2 at 44100
// gives 384000, MP3 the top entry 320000.
int64_t DerivedAudioBitRate(int codec_id, int& rate) {
  if (rate < 8000) rate = 8000;
  int64_t d = static_cast<int64_t>(rate / 2000) * 16000;
  if (codec_id == AV_CODEC_ID_VORBIS) return d / 3;
  if (codec_id == AV_CODEC_ID_OPUS) return d / 2;
  if (codec_id != AV_CODEC_ID_MP2 && codec_id != AV_CODEC_ID_MP3) return d;
  bool mpeg1 = false;
  bool low = false;
  for (int r : kMpeg1Rates) {
    mpeg1 |= rate == r;
    // A half rate, e.g. 22050, marks the low table.
    low |= rate == r / 2;
  }
  // Any other rate becomes 44100, which the caller sees through the reference.
  if (!mpeg1 && !low) {
    rate = 44100;
    mpeg1 = true;
  }
  // The low table serves only half rates; MPEG-1 rates take the codec's layer table.
  const int* table = low && !mpeg1 ? kLowRateTable
                     : codec_id == AV_CODEC_ID_MP2 ? kLayer2Mpeg1
                                                   : kLayer3Mpeg1;
  const int64_t want = d / 1000;
  for (int i = 0; i < 14; ++i) {
    if (table[i] >= want) return static_cast<int64_t>(table[i]) * 1000;
  }
  // Above the top entry, the top entry is used.
  return static_cast<int64_t>(table[13]) * 1000;
}

// av_dict_set with flags 0 replaces a key already present.
void SetOptions(AVDictionary** opts, const std::map<std::string, std::string>& entries) {
  for (const auto& [key, value] : entries) av_dict_set(opts, key.c_str(), value.c_str(), 0);
}

// Filled by MakeEncoderParameters; parameters and options are moved in only on success.
struct EncoderParameters {
  ParametersPtr parameters;
  DictionaryPtr options;
  AVRational timeBase{0, 1};
};

// Whether the output's muxer stores the codec. FLAC in MP4 is refused as
// experimental when the header is written, although the query accepts it.
bool ContainerTakes(const AVOutputFormat* format, int codec) {
  // 0 means the muxer cannot store it; a negative answer (no information) lets the codec pass.
  if (avformat_query_codec(format, static_cast<AVCodecID>(codec), FF_COMPLIANCE_NORMAL) == 0) return false;
  if (codec != AV_CODEC_ID_FLAC) return true;
  for (const char* name : {"mp4", "ipod", "ismv", "psp"}) {
    if (std::strcmp(format->name, name) == 0) return false;
  }
  return true;
}

// Fills codec parameters, options and time base for re-encoding one input stream. The codec in
// param.codecIds for the stream's media type wins over the container default unless the container
// refuses it. A codec without an encoder still passes when it equals the input's, judged by its
// decoder's type; a missing codec or one of another media type sets m->error and fails.
int MakeEncoderParameters(MCStateMachine* m, int defaultCodec, AVStream* in, EncoderParameters& out) {
  constexpr const char* kPlace = "StateInit::StateHandle";
  const MCConvertParam& p = m->param;
  const AVCodecParameters* ip = in->codecpar;
  const int type = ip->codec_type;
  // codecIds is indexed by media type; 0 means no choice.
  int codec = (type >= 0 && type < 5 && p.codecIds[type] != 0) ? p.codecIds[type] : defaultCodec;
  // A codec asked for that the container cannot hold gives way to the
  // container's own.
  if (codec != defaultCodec && !ContainerTakes(m->OutputContext()->oformat, codec)) codec = defaultCodec;
  const AVCodec* encoder = avcodec_find_encoder(static_cast<AVCodecID>(codec));
  AVMediaType encType = encoder ? encoder->type : AVMEDIA_TYPE_UNKNOWN;
  if (!encoder && codec == ip->codec_id) {
    const AVCodec* decoder = avcodec_find_decoder(static_cast<AVCodecID>(codec));
    if (decoder) encType = decoder->type;
  }
  if (encType == AVMEDIA_TYPE_UNKNOWN) {
    m->error.Set(AVERROR_ENCODER_NOT_FOUND, kPlace);
    return AVERROR_ENCODER_NOT_FOUND;
  }
  if (encType != type) {
    m->error.Set(AVERROR(EINVAL), kPlace);
    return AVERROR(EINVAL);
  }
  ParametersPtr par(avcodec_parameters_alloc());
  if (!par) return AVERROR(ENOMEM);
  par->codec_id = static_cast<AVCodecID>(codec);
  par->codec_type = static_cast<AVMediaType>(type);
  AVDictionary* opts = nullptr;
  if (type == AVMEDIA_TYPE_VIDEO) {
    if (p.videoBitRate > 0) par->bit_rate = p.videoBitRate;
    par->width = p.width > 0 ? p.width : ip->width;
    par->height = p.height > 0 ? p.height : ip->height;
    if (codec != AV_CODEC_ID_GIF) {
      // E.g. 1281x721 becomes 1280x720; GIF keeps odd sizes.
      par->width &= ~1;
      par->height &= ~1;
    }
    par->chroma_location = ip->chroma_location;
    par->format = AV_PIX_FMT_YUV420P;
    // The inverse frame rate, 1/25 for a still picture; an explicit rate in param overrides both,
    // e.g. 30000/1001 gives 1001/30000.
    out.timeBase = av_inv_q(StreamFrameRate(m, in));
    if (in->disposition & AV_DISPOSITION_ATTACHED_PIC) out.timeBase = AVRational{1, 25};
    if (p.frameRateNum != 0 && p.frameRateDen != 0) {
      out.timeBase = AVRational{p.frameRateDen, p.frameRateNum};
    }
    // Codec IDs that get a crf option.
    static const int kCrfCodecs[] = {1, 2, 4, 6, 12, 21, 27, 30, 139, 167, 173};
    bool crfCodec = false;
    for (int c : kCrfCodecs) crfCodec |= c == codec;
    if (p.quality > 0 && crfCodec) {
      // Quality 1 gives crf 17, 2 gives 23 and any higher value 29.
      av_dict_set(&opts, "crf", p.quality == 1 ? "17" : p.quality == 2 ? "23" : "29", 0);
    }
    if (codec == AV_CODEC_ID_GIF && p.effects.gifPaletteSelect) {
      av_dict_set(&opts, "pal8select", "1", 0);
    }
    // User options come last, so they replace crf or pal8select.
    SetOptions(&opts, p.videoOptions);
  } else if (type == AVMEDIA_TYPE_AUDIO) {
    par->format = ip->format;
    int rate = p.sampleRate > 0 ? p.sampleRate : ip->sample_rate;
    int64_t bitRate = 0;
    if (p.audioBitRate > 0) {
      // An explicit audio bit rate is in kbit/s, e.g. 128 gives 128000; otherwise it is derived,
      // which may change rate.
      bitRate = static_cast<int64_t>(p.audioBitRate * 1000);
    } else {
      bitRate = DerivedAudioBitRate(codec, rate);
    }
    int channels = p.channels > 0 ? p.channels : ip->ch_layout.nb_channels;
    if (p.audioBitRate > 0) FitAudioEncoderParams(codec, bitRate, rate, channels);
    par->sample_rate = rate;
    par->bit_rate = bitRate;
    // Layout is the default one for the channel count, stereo when the count is unknown.
    av_channel_layout_default(&par->ch_layout, channels > 0 ? channels : 2);
    // Only a level the encoder knows; a bit rate in this field is no level.
    if (codec == AV_CODEC_ID_FLAC && p.flacLevel > 0 && p.flacLevel <= 12) {
      av_dict_set(&opts, "compression_level", std::to_string(p.flacLevel).c_str(), 0);
    } else if (codec == AV_CODEC_ID_VORBIS && p.vorbisQuality != 0) {
      av_dict_set(&opts, "global_quality", std::to_string(p.vorbisQuality * 118).c_str(), 0);
      // Appended, so flags already in the dictionary stay.
      av_dict_set(&opts, "flags", "+qscale", AV_DICT_APPEND);
    }
    // One sample per tick, 1/44100 when rate is not positive.
    out.timeBase = AVRational{1, rate > 0 ? rate : 44100};
    SetOptions(&opts, p.audioOptions);
  } else {
    // Other streams keep the input's size and time base.
    par->width = ip->width;
    par->height = ip->height;
    out.timeBase = in->time_base;
  }
  out.parameters = std::move(par);
  out.options.reset(opts);
  return 0;
}

// True when no speed, colour, rotation, crop, subtitle, extra segment or frame-rate change is
// asked for and noVideoCopy is off.
bool NeutralVideoEffects(const MCEffectParam& e, const std::string& embedded, double factor) {
  return e.speed == 1.0 && e.contrast == 1.0 && e.brightness == 0.0 && e.saturation == 1.0 &&
         e.colourRed == 0.0 && e.colourGreen == 0.0 && e.colourBlue == 0.0 && !e.noVideoCopy &&
         e.rotation == 0 && e.cropX == -1 && e.subtitleFile.empty() && embedded.empty() &&
         e.extraSegment.labels.empty() && factor == 1.0;
}

// Decides stream copy when param allows it. Video needs the same codec and size, a time base equal
// to the inverse input frame rate, and neutral effects. Audio needs the same codec, sample rate,
// layout and channel count, and no mix, volume, speed or audio effects. Any other slot returns
// false.
bool CopyDecision(MCStateMachine* m, int slot, const AVStream* in, const AVCodecParameters* out,
                  AVRational timeBase, const MCEffectParam& e, const std::string& embedded) {
  if (!m->param.allowStreamCopy) return false;
  const AVCodecParameters* ip = in->codecpar;
  if (slot == kMCVideoSlot) {
    const AVRational fr = StreamFrameRate(m, const_cast<AVStream*>(in));
    return out->codec_id == ip->codec_id && out->width == ip->width && out->height == ip->height &&
           av_cmp_q(timeBase, av_inv_q(fr)) == 0 &&
           NeutralVideoEffects(e, embedded, m->param.frameRateFactor);
  }
  if (slot == kMCAudioSlot) {
    // An input without channel order has the default one for its count.
    AVChannelLayout inLayout{};
    // E.g. an unordered 2-channel input compares as the default stereo layout that
    // MakeEncoderParameters gives the output.
    if (ip->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
      av_channel_layout_default(&inLayout, ip->ch_layout.nb_channels);
    } else if (av_channel_layout_copy(&inLayout, &ip->ch_layout) < 0) {
      return false;
    }
    const bool sameLayout = av_channel_layout_compare(&out->ch_layout, &inLayout) == 0;
    av_channel_layout_uninit(&inLayout);
    // Speed and effects change the samples, so they need a re-encode.
    return out->codec_id == ip->codec_id && out->sample_rate == ip->sample_rate && sameLayout &&
           out->ch_layout.nb_channels == ip->ch_layout.nb_channels && e.mixFile.empty() &&
           e.volume == 1.0 && e.speed == 1.0 && e.audioEffects.empty();
  }
  return false;
}

// Writes tags to the output. They are read from the input container, or for Ogg from the best
// audio stream, passed through param.tags, then copied to the output and, for Ogg, to its audio
// stream. The input audio stream's tags are added without replacing existing keys. Returns the
// result of the last copy.
int OutputMetadata(MCStateMachine* m) {
  AVFormatContext* ic = m->InputContext();
  AVFormatContext* oc = m->OutputContext();
  const bool ogg = ic->iformat && ic->iformat->name && std::strcmp(ic->iformat->name, "ogg") == 0;
  const int bestAudio = m->demuxer->audioIndex;
  const AVDictionary* source =
      ogg && bestAudio >= 0 ? ic->streams[bestAudio]->metadata : ic->metadata;
  m->param.tags.ReadTags(source, false);
  AVDictionary* tags = m->param.tags.ToDictionary(TagsAsUtf8(Utf8ToWString(m->outputPath)));
  int result = av_dict_copy(&oc->metadata, tags, 0);
  if (ogg && m->outStreams[kMCAudioSlot]) {
    result = av_dict_copy(&m->outStreams[kMCAudioSlot]->metadata, tags, 0);
  }
  av_dict_free(&tags);
  if (m->outStreams[kMCAudioSlot] && m->inStreams[kMCAudioSlot]) {
    result = av_dict_copy(&m->outStreams[kMCAudioSlot]->metadata,
                          m->inStreams[kMCAudioSlot]->metadata, AV_DICT_DONT_OVERWRITE);
  }
  return result;
}

// Output size for a rotation, using the display width from the sample aspect ratio; e.g. 1440x1080
// with SAR 4/3 has display width 1920, and a 90 degree rotation gives 1080x1920.
void RotationAwareSize(MCStateMachine* m, const AVStream* in, int32_t streamRotation) {
  const AVCodecParameters* ip = in->codecpar;
  AVRational sar = in->sample_aspect_ratio;
  // A non-positive SAR counts as square pixels.
  if (sar.num <= 0 || sar.den <= 0) sar = AVRational{1, 1};
  const AVRational q = av_mul_q(AVRational{ip->width, ip->height}, sar);
  const int64_t d = q.den ? static_cast<int64_t>(ip->height) * q.num / q.den : ip->width;
  const double h = ip->height;
  const double theta = (m->param.effects.rotation + streamRotation) / 180.0 * M_PI;
  // Bounding box of the rotated frame; at 45 degrees both sides are about 0.707 * (h + d).
  m->param.width = static_cast<int32_t>(std::fabs(std::sin(theta)) * h + std::fabs(std::cos(theta)) * d);
  m->param.height = static_cast<int32_t>(std::fabs(std::cos(theta)) * h + std::fabs(std::sin(theta)) * d);
}

}  // namespace

// The caller owns the returned dictionary.
DictionaryPtr DecoderThreadOptions() {
  AVDictionary* opts = nullptr;
  av_dict_set(&opts, "threads", "auto", 0);
  return DictionaryPtr(opts);
}

bool IsTextSubtitleCodec(int codec_id) {
  const AVCodecDescriptor* desc = avcodec_descriptor_get(static_cast<AVCodecID>(codec_id));
  return desc && (desc->props & AV_CODEC_PROP_TEXT_SUB);
}

// Opens input and output, picks an input stream for the video, audio and subtitle slots and, for
// each kept stream, creates an output stream set straight from the input's parameters or backed by
// a decoder and an encoder. Along the way it may change param's stream indexes, size and
// correctTimestamps, and lowers startTime to the earliest stream start. Returns an FFmpeg error
// code, AVERROR_STREAM_NOT_FOUND when no output stream exists.
int SetUpStreams(MCStateMachine* m, MCEffectParam& effects, std::string& embedded,
                 int32_t& streamRotation) {
  m->demuxer->SetRunFlag(m->RunFlag());
  int result = m->demuxer->InitDeMuxer(m->inputPath.c_str(), nullptr);
  if (result != 0) return result;
  m->inputSize = GetFileSize64(Utf8ToWString(m->inputPath));
  result = m->muxer->InitOutputFmt(m->outputPath.c_str(),
                                   m->param.container.empty() ? nullptr : m->param.container.c_str());
  if (result != 0) return result;
  MCDefaultCodecs codecs = m->muxer->GetDefaultCodecs();
  MCConvertParam& p = m->param;
  AVFormatContext* ic = m->InputContext();
  // The demuxer's best stream per media type, used where param names none.
  const int best[5] = {m->demuxer->videoIndex, m->demuxer->audioIndex, -1,
                       m->demuxer->subtitleIndex, -1};
  // Read before the fallback, so it tells a subtitle the user picked from one filled in.
  const bool subtitleChosen = p.streamIndexes[kMCSubtitleSlot] >= 0;
  for (int t : {0, 1, 3}) {
    if (p.streamIndexes[t] < 0) p.streamIndexes[t] = best[t];
  }
  // Burned-in subtitles get no subtitle output stream.
  if (p.burnSubtitles) codecs.textSubtitle = codecs.bitmapSubtitle = 0;
  for (int slot : {kMCVideoSlot, kMCAudioSlot, kMCSubtitleSlot}) {
    const int index = p.streamIndexes[slot];
    m->inStreams[slot] =
        index >= 0 && static_cast<unsigned>(index) < ic->nb_streams ? ic->streams[index] : nullptr;
    // A stream of another kind than the slot's is not read there.
    const int want[5] = {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO, -1, AVMEDIA_TYPE_SUBTITLE, -1};
    // E.g. an audio stream's index given for the video slot is dropped.
    if (m->inStreams[slot] && m->inStreams[slot]->codecpar->codec_type != want[slot]) {
      m->inStreams[slot] = nullptr;
    }
  }
  if (m->inStreams[kMCSubtitleSlot] && p.keepSubtitles) {
    // Text subtitles keep the text codec; picture subtitles take the bitmap codec in its place.
    if (IsTextSubtitleCodec(m->inStreams[kMCSubtitleSlot]->codecpar->codec_id)) {
      codecs.bitmapSubtitle = 0;
    } else {
      codecs.textSubtitle = codecs.bitmapSubtitle;
    }
    // With rotation, crop or no usable codec the subtitle gets no output stream, and embedded
    // names the input for the video stage.
    if (effects.rotation != 0 || effects.cropX != -1 || codecs.textSubtitle == 0) {
      codecs.textSubtitle = codecs.bitmapSubtitle = 0;
      embedded = m->inputPath;
    }
  }
  // Starts at the container's start; the loop lowers it to the earliest stream start.
  if (ic->start_time != AV_NOPTS_VALUE) m->startTime = ic->start_time;
  const int slotCodec[5] = {codecs.video, codecs.audio, 0, codecs.textSubtitle, 0};
  const bool keep[5] = {p.keepVideo, p.keepAudio, false, p.keepSubtitles, false};
  const bool globalHeader = m->OutputContext()->oformat->flags & AVFMT_GLOBALHEADER;
  for (int slot : {kMCVideoSlot, kMCAudioSlot, kMCSubtitleSlot}) {
    AVStream* in = m->inStreams[slot];
    if (!in || slotCodec[slot] == 0 || !keep[slot]) continue;
    const AVCodecParameters* ip = in->codecpar;
    if (slot == kMCVideoSlot) {
      const AVRational guess = av_guess_frame_rate(ic, in, nullptr);
      // A guessed rate below one frame per second, e.g. 1/2, turns timestamp correction off.
      if (guess.den > guess.num) p.correctTimestamps = false;
    }
    const int type = ip->codec_type;
    // A stream whose codec equals the one asked for skips the trial decoder.
    const bool copyCandidate = p.allowStreamCopy && type >= 0 && type < 5 &&
                               ip->codec_id != AV_CODEC_ID_NONE && p.codecIds[type] == ip->codec_id;
    if (!copyCandidate) {
      MCDeCoderBase trial;
      // The trial decoder is dropped at scope end; it only proves the stream can be decoded.
      result = OpenDecoder(trial, in);
      if (result != 0) {
        // A subtitle stream nobody chose (teletext in a broadcast file, say)
        // is left out; a wanted stream that cannot be read fails the run
        // rather than vanish from a file reported as converted.
        if (slot == kMCSubtitleSlot && !subtitleChosen) continue;
        m->error.Set(result, "StateInit::StateHandle");
        return result;
      }
    }
    if (slot == kMCVideoSlot) {
      // Video without a size gets no output stream.
      if (ip->width == 0 || ip->height == 0) continue;
      streamRotation = static_cast<int32_t>(GetStreamRotation(in));
      // Rotation sets the size only when param has none.
      if (p.width <= 0 || p.height <= 0) RotationAwareSize(m, in, streamRotation);
    }
    EncoderParameters enc;
    result = MakeEncoderParameters(m, slotCodec[slot], in, enc);
    if (result != 0) return result;
    const int outIndex = m->muxer->AddStream(enc.parameters.get(), &enc.timeBase);
    // A failed AddStream stops mapping further slots without an error.
    if (outIndex < 0) break;
    AVStream* out = m->OutputContext()->streams[outIndex];
    const AVRational fr = StreamFrameRate(m, in);
    m->streamCopy[slot] = CopyDecision(m, slot, in, enc.parameters.get(), enc.timeBase, effects, embedded);
    m->outStreams[slot] = out;
    const bool h26x = ip->codec_id == AV_CODEC_ID_H264 || ip->codec_id == AV_CODEC_ID_HEVC;
    // Copied H.264/HEVC for a muxer without global headers still goes through a decoder and a copy
    // encoder; other copied streams only get a context built from the input's parameters.
    if (m->streamCopy[slot] && (globalHeader || !h26x)) {
      CodecContextPtr ctx(avcodec_alloc_context3(nullptr));
      if (!ctx) return AVERROR(ENOMEM);
      result = avcodec_parameters_to_context(ctx.get(), ip);
      if (result < 0) return result;
      ctx->time_base = enc.timeBase;
      if (type == AVMEDIA_TYPE_AUDIO) {
        const int fs = ctx->frame_size;
        if (ctx->codec_id == AV_CODEC_ID_MP3 && (fs == 1 || fs == 1152 || fs == 576)) ctx->frame_size = 0;
        if (ctx->codec_id == AV_CODEC_ID_AC3) ctx->frame_size = 0;
      }
      result = InitStreamFromEncoder(out, ctx.get());
      if (result < 0) return result;
      // A zero tag lets the output muxer choose its own.
      out->codecpar->codec_tag = 0;
    } else {
      m->decoders[slot] = std::make_unique<MCDeCoderBase>();
      result = OpenDecoder(*m->decoders[slot], in);
      if (result != 0) return result;
      if (slot == kMCVideoSlot) m->decoders[slot]->context->framerate = fr;
      if (m->streamCopy[slot]) {
        m->encoders[slot] = std::make_unique<MCEnCoderStreamCopy>();
      } else if (p.useHardware) {
        m->encoders[slot] = std::make_unique<MCEnCoderHw>();
      } else {
        m->encoders[slot] = std::make_unique<MCEnCoderBase>();
      }
      AVDictionary* opts = enc.options.release();
      // Global-header muxers get the flag added to any flags already set.
      if (globalHeader) av_dict_set(&opts, "flags", "+global_header", AV_DICT_APPEND);
      result = m->encoders[slot]->InitEnCoder(enc.parameters.get(), enc.timeBase, &opts,
                                              m->decoders[slot]->Context());
      av_dict_free(&opts);
      if (result != 0) return result;
      result = InitStreamFromEncoder(out, m->encoders[slot]->Context());
      if (result < 0) return result;
    }
    // A stream without a start time counts as 0, so startTime can be no later than 0 once such a
    // stream is mapped.
    if (in->start_time == AV_NOPTS_VALUE) in->start_time = 0;
    m->startTime = std::min(m->startTime, av_rescale_q(in->start_time, in->time_base, AV_TIME_BASE_Q));
  }
  // Copied video keeps the input's display matrix.
  if (m->streamCopy[kMCVideoSlot] && m->outStreams[kMCVideoSlot]) {
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(m->inStreams[kMCVideoSlot],
                                                    AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (matrix && size > 0) {
      uint8_t* copy = av_stream_new_side_data(m->outStreams[kMCVideoSlot],
                                              AV_PKT_DATA_DISPLAYMATRIX, size);
      if (!copy) return AVERROR(ENOMEM);
      std::memcpy(copy, matrix, size);
    }
  }
  bool mapped = false;
  for (AVStream* s : m->outStreams) mapped |= s != nullptr;
  // Also reached when every slot was skipped, e.g. video without a size.
  if (!mapped) {
    // Nothing of the input fits the output (no audio for an audio format,
    // or no stream that can be decoded).
    m->error.Set(AVERROR_STREAM_NOT_FOUND, "StateInit::StateHandle");
    return AVERROR_STREAM_NOT_FOUND;
  }
  return OutputMetadata(m);
}

namespace {

IAEArg* NewArg() { return RAE::__gnrArg(); }

}  // namespace

// Builds the conversion stages once the streams exist. Speed, volume and a mix file become audio
// effect entries on a copy of the effects; a speed entry already listed is not added again. Copied
// H.264/HEVC video for a muxer without global headers gets the mp4toannexb filter that StateMux
// uses; re-encoded video gets the image stage and re-encoded audio the sample stage.
int SetUpConverters(MCStateMachine* m, const MCEffectParam& effects, std::string embedded,
                    int32_t streamRotation) {
  MCConvertParam& p = m->param;
  MCEffectParam audio = effects;
  bool haveSpeed = false;
  for (const auto& entry : audio.audioEffects) haveSpeed |= entry.first == AE_EFFECT_SPEED;
  if (audio.speed != 1.0 && !haveSpeed) {
    IAEArg* arg = NewArg();
    arg->SetArg("sox_ratio", static_cast<float>(audio.speed));
    audio.audioEffects.emplace_back(AE_EFFECT_SPEED, arg);
  }
  if (audio.volume != 1.0) {
    IAEArg* arg = NewArg();
    arg->SetArg("volume_ratio", static_cast<float>(audio.volume));
    audio.audioEffects.emplace_back(AE_EFFECT_VOLUME, arg);
  }
  if (!audio.mixFile.empty()) {
    IAEArg* arg = NewArg();
    arg->SetArg("mix_repeat", true);
    arg->SetArg("mix_file_name", audio.mixFile.c_str());
    arg->SetArg("mix_start", static_cast<int64_t>(audio.mixStart));
    // Mix length is mixEnd minus mixStart; volume goes in percent, e.g. 0.5 gives 50.
    arg->SetArg("mix_nmb", static_cast<int64_t>(audio.mixEnd - audio.mixStart));
    arg->SetArg("mix_volume_dst", static_cast<int32_t>(audio.mixVolume * 100));
    arg->SetArg("mix_volume_src", static_cast<int32_t>(100));
    audio.audioEffects.emplace_back(AE_EFFECT_MIXER, arg);
  }
  if (m->outStreams[kMCVideoSlot]) {
    AVStream* sub = m->inStreams[kMCSubtitleSlot];
    // A kept input subtitle with a decoder but no output stream goes to the video stage as
    // embedded.
    if (sub && !m->outStreams[kMCSubtitleSlot] && p.keepSubtitles &&
        avcodec_find_decoder(sub->codecpar->codec_id)) {
      embedded = m->inputPath;
    }
    if (m->streamCopy[kMCVideoSlot]) {
      const bool global = m->OutputContext()->oformat->flags & AVFMT_GLOBALHEADER;
      const int codec = m->outStreams[kMCVideoSlot]->codecpar->codec_id;
      const char* name = codec == AV_CODEC_ID_H264   ? "h264_mp4toannexb"
                         : codec == AV_CODEC_ID_HEVC ? "hevc_mp4toannexb"
                                                     : nullptr;
      // Only H.264/HEVC, and only for a muxer without global headers.
      const AVBitStreamFilter* bsf = !global && name ? av_bsf_get_by_name(name) : nullptr;
      if (bsf) {
        AVBSFContext* raw = nullptr;
        int result = av_bsf_alloc(bsf, &raw);
        if (result < 0) return result;
        m->bitstreamFilters[kMCVideoSlot].reset(raw);
        result = avcodec_parameters_copy(raw->par_in, m->inStreams[kMCVideoSlot]->codecpar);
        if (result >= 0) result = avcodec_parameters_copy(raw->par_out, m->outStreams[kMCVideoSlot]->codecpar);
        // Both time bases are the output's, since StateDeMux already rescaled copied packets.
        raw->time_base_in = m->outStreams[kMCVideoSlot]->time_base;
        raw->time_base_out = m->outStreams[kMCVideoSlot]->time_base;
        if (result >= 0) result = av_bsf_init(raw);
        if (result < 0) return result;
      }
    } else if (m->encoders[kMCVideoSlot] && m->decoders[kMCVideoSlot]) {
      m->videoConverter = std::make_unique<MCImageConvertBase>(effects, embedded);
      m->videoConverter->streamRotation = streamRotation;
      // The demuxer moved every time stamp back by the start time.
      if (p.correctTimestamps) m->videoConverter->sourceClockStart = m->startTime;
      const AVCodecParameters* op = m->outStreams[kMCVideoSlot]->codecpar;
      // Palette GIF output is flagged to the video stage.
      if (op->codec_id == AV_CODEC_ID_GIF && op->format == AV_PIX_FMT_PAL8) {
        m->videoConverter->gifOutput = true;
      }
      const int result = m->videoConverter->InitConvert(m->decoders[kMCVideoSlot]->Context(),
                                                        m->encoders[kMCVideoSlot]->Context(), -1);
      if (result != 0) return result;
    }
  }
  if (m->outStreams[kMCAudioSlot] && !m->streamCopy[kMCAudioSlot] && m->encoders[kMCAudioSlot] &&
      m->decoders[kMCAudioSlot]) {
    m->audioConverter = std::make_unique<MCAudioConvertBase>(audio);
    const int result = m->audioConverter->InitConvert(m->decoders[kMCAudioSlot]->Context(),
                                                      m->encoders[kMCAudioSlot]->Context(), -1);
    if (result != 0) return result;
    // Set after InitConvert has succeeded.
    if (p.fillAudioGaps) m->audioConverter->fillGaps = true;
  }
  return 0;
}

}  // namespace tw::engine
