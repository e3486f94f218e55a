/*
 * Answers which sample rates and channel counts an audio encoder takes, checking fixed tables by
 * encoder name first, then PCM and FLAC ids, then the lists the AVCodec carries, then a default.
 * FitAudioEncoderParams bends bit rate, sample rate and channels in place by codec id, and
 * GetHwEncoderNames gives hardware encoder names in order of preference.
 */
#include "app/engine/EncoderCaps.h"

#include <algorithm>
#include <cstring>
#include <iterator>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace tw::engine {

namespace {

// The fallback at the end of GetEncoderSampleRates uses only the first eight of these, 8000 to
// 96000.
const std::vector<int> kDefaultRates = {8000,  11025, 16000,  22050,  44100,  48000,
                                        88200, 96000, 176400, 192000, 352800, 384000};

bool IsPcmOrFlac(AVCodecID id) {
  // The PCM family occupies ids 65536 to 65570.
  return (id >= 65536 && id <= 65570) || id == AV_CODEC_ID_FLAC;
}

// An encoder without a name never matches.
bool NameIs(const AVCodec* encoder, const char* name) {
  return encoder->name && std::strcmp(encoder->name, name) == 0;
}

// Taking the vector by value lets a moved-in list be sorted without a copy.
std::vector<int> Sorted(std::vector<int> values) {
  std::sort(values.begin(), values.end());
  return values;
}

}  // namespace

// Name checks come before the codec's own list, so for those encoders the fixed table wins even
// when FFmpeg reports other rates.
std::vector<int> GetEncoderSampleRates(const AVCodec* encoder) {
  if (!encoder) return {};
  if (NameIs(encoder, "libopencore_amrnb")) return {8000};
  if (NameIs(encoder, "ac3")) return {32000, 44100, 48000};
  if (NameIs(encoder, "wmav2")) return {8000, 11025, 16000, 22050, 44100, 48000};
  if (NameIs(encoder, "mp2")) return {16000, 22050, 24000, 32000, 44100, 48000};
  if (NameIs(encoder, "aac")) return {16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000};
  if (NameIs(encoder, "libvorbis")) {
    return {8000, 11025, 16000, 22050, 24000, 44100, 48000, 88200, 96000, 176400, 192000};
  }
  if (IsPcmOrFlac(encoder->id)) return kDefaultRates;
  if (encoder->supported_samplerates) {
    std::vector<int> rates;
    // FFmpeg ends this list with a 0 entry.
    for (const int* r = encoder->supported_samplerates; *r != 0; ++r) rates.push_back(*r);
    return Sorted(std::move(rates));
  }
  return std::vector<int>(kDefaultRates.begin(), kDefaultRates.begin() + 8);
}

std::vector<int> GetEncoderSampleRatesByName(const char* name) {
  // A null name and an unknown name both give an empty list.
  return GetEncoderSampleRates(name ? avcodec_find_encoder_by_name(name) : nullptr);
}

std::vector<int> GetEncoderChannels(const AVCodec* encoder) {
  if (!encoder) return {};
  if (NameIs(encoder, "libopencore_amrnb")) return {1};
  if (NameIs(encoder, "libopus")) return {1, 2, 5, 6, 7, 8};
  if (IsPcmOrFlac(encoder->id)) return {1, 2, 3, 4, 5, 6, 7, 8};
  if (encoder->ch_layouts) {
    std::vector<int> counts;
    // The layout list ends at an entry with zero channels. Counts above 8 and repeats are dropped,
    // so layouts of 1, 2, 2 and 6 channels give {1, 2, 6}.
    for (const AVChannelLayout* l = encoder->ch_layouts; l->nb_channels != 0; ++l) {
      const int n = l->nb_channels;
      if (n >= 0 && n <= 8 && std::find(counts.begin(), counts.end(), n) == counts.end()) {
        counts.push_back(n);
      }
    }
    return Sorted(std::move(counts));
  }
  // An encoder that lists no layouts is offered mono and stereo.
  return {1, 2};
}

namespace {

// Rates below 32000 use the kLow kbit/s table and the rest use kHigh. If the rate is not in the
// current band's table, the other band is tried. If it is in neither, it rounds up within that
// other band, or falls to that band's top. For example, 200000 at 48000 misses kHigh, misses kLow,
// finds no kLow entry of 200 or more, and becomes 160000 with the sample rate moved to 24000.
void FitMp2(int64_t& bit_rate, int& sample_rate) {
  static const std::vector<int> kLow = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  static const std::vector<int> kHigh = {32,  48,  56,  64,  80,  96,  112,
                                         128, 160, 192, 224, 256, 320, 384};
  bit_rate = std::min<int64_t>(bit_rate, 384000);
  // Whole kbit/s only, so 128500 matches 128 and its bit rate is kept as given.
  const int64_t k = bit_rate / 1000;
  bool high = sample_rate >= 32000;
  auto contains = [k](const std::vector<int>& list) {
    return std::find(list.begin(), list.end(), k) != list.end();
  };
  if (!contains(high ? kHigh : kLow)) {
    high = !high;
    const auto& list = high ? kHigh : kLow;
    if (!contains(list)) {
      auto it = std::find_if(list.begin(), list.end(), [k](int v) { return v >= k; });
      bit_rate = 1000LL * (it == list.end() ? list.back() : *it);
    }
  }
  const int low_end = high ? 32000 : 16000;
  const int high_end = high ? 48000 : 24000;
  // A rate outside the chosen band goes to its top. For example, 144000 at 44100 is only in kLow,
  // so the rate becomes 24000.
  if (sample_rate < low_end || sample_rate > high_end) sample_rate = high_end;
}

}  // namespace

// Codec ids without a case are left untouched.
void FitAudioEncoderParams(int codec_id, int64_t& bit_rate, int& sample_rate, int& channels) {
  switch (codec_id) {
    case AV_CODEC_ID_AMR_NB:
      channels = 1;
      sample_rate = 8000;
      break;
    case AV_CODEC_ID_MP2:
      FitMp2(bit_rate, sample_rate);
      break;
    case AV_CODEC_ID_MP3:
      // 144000 is checked before the ranges. Exactly 64000 changes nothing, and 48000 at 44100
      // lowers the rate to 32000.
      if (bit_rate == 144000) {
        sample_rate = std::min(sample_rate, 24000);
      } else if (bit_rate < 32000) {
        sample_rate = std::min(sample_rate, 8000);
      } else if (bit_rate < 64000) {
        sample_rate = std::min(sample_rate, 32000);
      } else if (bit_rate > 64000) {
        sample_rate = std::max(sample_rate, 32000);
      }
      break;
    case AV_CODEC_ID_AC3:
      // The bit rate is compared with the sample rate as plain numbers. When it is no larger, the
      // lowest ac3 rate, 32000, is taken.
      if (bit_rate <= sample_rate) {
        // Without an ac3 encoder there is no list to choose from.
        const std::vector<int> rates = GetEncoderSampleRatesByName("ac3");
        if (!rates.empty()) sample_rate = rates.front();
      }
      // At 32000 bit/s or less, more than four channels are cut to four.
      if (bit_rate <= 32000) channels = std::min(channels, 4);
      break;
    default:
      break;
  }
}

// Names are pushed in preference order: NVENC first, AMF only when its runtime is usable, then
// QSV.
std::vector<std::string> GetHwEncoderNames(int codec_id) {
  const bool amf = IsAmfRuntimeUsable();
  std::vector<std::string> names;
  switch (codec_id) {
    case AV_CODEC_ID_H264:
      names.push_back("h264_nvenc");
      if (amf) names.push_back("h264_amf");
      names.push_back("h264_qsv");
      break;
    case AV_CODEC_ID_HEVC:
      names.push_back("hevc_nvenc");
      if (amf) names.push_back("hevc_amf");
      names.push_back("hevc_qsv");
      break;
    case AV_CODEC_ID_VP9:
      names.push_back("vp9_qsv");
      break;
    default:
      break;
  }
  return names;
}

// Since this is always false, no AMF name is ever listed.
bool IsAmfRuntimeUsable() { return false; }

}  // namespace tw::engine
