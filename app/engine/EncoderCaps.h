// What audio encoders accept, how requested audio parameters are bent to
// what MP2, MP3, AC-3 and AMR-NB can encode, and which hardware video
// encoders to try.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AVCodec;

namespace tw::engine {

std::vector<int> GetEncoderSampleRates(const AVCodec* encoder);
std::vector<int> GetEncoderSampleRatesByName(const char* name);
std::vector<int> GetEncoderChannels(const AVCodec* encoder);
// bit_rate in bit/s.
void FitAudioEncoderParams(int codec_id, int64_t& bit_rate, int& sample_rate, int& channels);
std::vector<std::string> GetHwEncoderNames(int codec_id);
// AMD's encoder runtime does not exist on this platform.
bool IsAmfRuntimeUsable();

}  // namespace tw::engine
