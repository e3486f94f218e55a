#include "app/modules/audiovideo/audio/tasks/CaOutputChoice.h"

#include <cmath>

#include "app/engine/EncoderCaps.h"
#include "app/engine/FfmpegGlobal.h"

using namespace tw::engine;

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace tw::modules::audiovideo {

namespace {

// Index of the first value not below `at_least`, else the last index.
template <class T>
std::size_t FirstNotBelow(const std::vector<T>& values, double at_least) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (static_cast<double>(values[i]) >= at_least) return i;
  }
  return values.size() - 1;
}

std::size_t Scaled(std::size_t k, double r) {
  const double v = std::trunc(static_cast<double>(k) * r);
  return v < 0 ? 0 : static_cast<std::size_t>(v);
}

bool IsStepFormat(int id) { return id == kCaFormatWav || id == kCaFormatOgg || id == kCaFormatFlac; }

// OGG takes the first quality step, FLAC the last level, WAV keeps the
// source's bit rate (its encoder has no rate to set).
double StepValue(int id, const std::vector<double>& values, double sourceValue) {
  if (values.empty()) return 0.0;
  if (id == kCaFormatOgg) return std::trunc(values.front());
  if (id == kCaFormatFlac) return std::trunc(values.back());
  return sourceValue;
}

}  // namespace

double CaSourceBitRate(const MCAudioStreamInfo& audio) {
  if (audio.bitRate > 0) return audio.bitRate;
  const auto codec = static_cast<AVCodecID>(audio.codecId);
  const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec);
  if (!descriptor || !(descriptor->props & AV_CODEC_PROP_LOSSLESS)) return 0.0;
  const int bits = audio.bitsPerRawSample > 0 ? audio.bitsPerRawSample : av_get_exact_bits_per_sample(codec);
  if (bits <= 0 || audio.sampleRate <= 0 || audio.channels <= 0) return 0.0;
  return static_cast<double>(audio.sampleRate) * audio.channels * bits / 1000.0;
}

double CaCompressRatio(const CaConvertParams& s) {
  if (s.type == 0) {
    switch (s.type_compress_level) {
      case 0: return 0.6;
      case 1: return 0.3;
      case 2: return 0.0;
      default: return 1.0;
    }
  }
  if (s.type == 1) {
    static constexpr double kShares[] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
    if (s.type_compress_size >= 0 && s.type_compress_size <= 8) return kShares[s.type_compress_size];
  }
  return 1.0;
}

CaOutputChoice ChooseOutputFormat(const CaOutputChoice& source, const CaConvertParams& settings,
                                  const std::vector<int>& rates, const std::vector<int>& channelCounts) {
  CaOutputChoice out = source;
  const double r = CaCompressRatio(settings);
  const CaFormatInfo row = settings.ResolveOutputFormat(source.formatId);
  out.formatId = row.id;
  const std::vector<double> values = CaFormatInfo::GetOptionValues(row);
  const bool step = IsStepFormat(row.id);
  // An unknown bit rate counts as the middle of the row's choices: taken as
  // 0 it would squeeze every such source to the least the row offers.
  const double sourceRate = source.value > 0 || values.empty() ? source.value : values[values.size() / 2];
  if (settings.type == 0) {
    if (!step) {
      if (!values.empty()) out.value = values[Scaled(FirstNotBelow(values, sourceRate), r)];
      return out;
    }
    out.value = StepValue(row.id, values, source.value);
    if ((settings.type_compress_level != 0 || row.id == kCaFormatWav) && !rates.empty()) {
      const std::size_t j = Scaled(FirstNotBelow(rates, source.sampleRate), r);
      out.sampleRate = rates[j];
      if (settings.type_compress_level == 2 || j == 0) {
        out.channels = 1;
        out.sampleRate = rates[0];
      }
    }
    return out;
  }
  if (settings.type == 1) {
    if (!step) {
      if (values.empty()) return out;
      out.value = values.front();
      for (std::size_t i = values.size(); i-- > 0;) {
        const double v = values[i];
        if (v <= sourceRate && sourceRate > 0 && v / sourceRate <= r) {
          out.value = v;
          break;
        }
      }
      return out;
    }
    out.value = StepValue(row.id, values, source.value);
    if ((settings.type_compress_size != 8 || row.id == kCaFormatWav) && !rates.empty() && !channelCounts.empty()) {
      out.sampleRate = rates[0];
      out.channels = channelCounts[0];
      const double whole = static_cast<double>(static_cast<long long>(source.sampleRate) * source.channels);
      double best = 0.0;
      for (int c : channelCounts) {
        if (c > source.channels) continue;
        for (int x : rates) {
          if (x > source.sampleRate) continue;
          const double f = static_cast<double>(static_cast<long long>(c) * x) / whole;
          if (f <= r && f > best) {
            out.sampleRate = x;
            out.channels = c;
            best = f;
          }
        }
      }
    }
    return out;
  }
  // A mode the settings file should not hold: the source's stream stays, but
  // the value must still be one the output row knows (a FLAC source's bit
  // rate is no FLAC level, and AAC takes a rate from its own list).
  if (step)
    out.value = StepValue(row.id, values, source.value);
  else if (!values.empty())
    out.value = values[FirstNotBelow(values, sourceRate)];
  return out;
}

CaOutputChoice ChooseOutputFormat(const CaOutputChoice& source, const CaConvertParams& settings) {
  EnsureFfmpegRegistered();
  const int id = settings.ResolveOutputFormat(source.formatId).id;
  const char* name = CaFormatInfo::EncoderName(id);
  const AVCodec* encoder = name ? avcodec_find_encoder_by_name(name) : nullptr;
  return ChooseOutputFormat(source, settings, GetEncoderSampleRates(encoder), GetEncoderChannels(encoder));
}

}  // namespace tw::modules::audiovideo
