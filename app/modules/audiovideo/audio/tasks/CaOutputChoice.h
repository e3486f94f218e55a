#pragma once
// How a compression task bends the source's stream to the settings: output
// format, bit rate or quality step, sample rate and channel count. Pure
// functions over the format table and the encoders' capabilities.
#include <vector>

#include "app/engine/probe/MCStreamInfo.h"
#include "app/modules/audiovideo/audio/data/CaConvertParams.h"

namespace tw::modules::audiovideo {

struct CaOutputChoice {
  int formatId = kCaFormatMp3;
  int channels = 0;
  int sampleRate = 0;  // Hz
  double value = 0.0;  // kbit/s, the Vorbis quality or the FLAC level; WAV: the source's bit rate
};

// The share of the source the settings aim at: fast levels 0.6, 0.3, 0.0;
// size indexes 0..8 give 0.1 .. 0.9; anything else 1.0.
double CaCompressRatio(const CaConvertParams& settings);

// The bit rate (kbit/s) a choice starts from: the stream's own, else for a
// lossless stream the rate of its decoded samples; 0 when nothing tells it
// (a stream written to a pipe states neither its bit rate nor its length).
double CaSourceBitRate(const tw::engine::MCAudioStreamInfo& audio);

// `source` holds the source's channels, rate (Hz), bit rate (kbit/s; 0 when
// unknown) and format id. The encoder lists are the output encoder's
// (ascending); empty lists leave the rate and channels as the source's.
CaOutputChoice ChooseOutputFormat(const CaOutputChoice& source, const CaConvertParams& settings,
                                  const std::vector<int>& encoderRates, const std::vector<int>& encoderChannels);

// The same with the lists of the output row's encoder in this FFmpeg build.
CaOutputChoice ChooseOutputFormat(const CaOutputChoice& source, const CaConvertParams& settings);

}  // namespace tw::modules::audiovideo
