/*
 * Runs one WebRTC gain control per channel on 160-frame blocks of planar 16-bit audio at the
 * processing rate. The input_ converter turns the stream into that work format, and output_ turns
 * it back. Enable(true) builds the controls and converters, PushSamples processes each whole block
 * held, and Enable(false) processes or drops the rest and frees the controls.
 */
#include "audioeffect/effects/webrtc/CEffectAgc.h"

#include "audioeffect/effects/EffectFormat.h"
#include "audioeffect/effects/webrtc/WebrtcLegacy.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int16_t kTargetLevelDbfs = 3;
constexpr int16_t kCompressionGainDb = 9;

}  // namespace

void CEffectAgc::Deleter::operator()(void* handle) const { WebRtcAgc_Free(handle); }

CEffectAgc::~CEffectAgc() = default;

// For example, 8000 becomes 16000, 22050 becomes 32000 and 44100 becomes 48000.
int CEffectAgc::ProcessingRate(int rate) {
  if (rate <= 16000) return 16000;
  if (rate <= 32000) return 32000;
  return 48000;
}

int CEffectAgc::Reset() {
  input_.Reset();
  return output_.Reset();
}

int CEffectAgc::Enable(bool on) {
  if (on == enabled_) return 0;
  const ae::AudioFormat format{channels_, sample_rate_, sample_fmt_};
  if (on) {
    const uint32_t mode = Args().GetUInt("agc_type", 0);
    const uint32_t fixed_gain = Args().GetUInt("agc_FixdValue", 0);
    rate_ = ProcessingRate(sample_rate_);
    // A mode outside 0 to 3 or a stream without channels fails before any control is made.
    if (mode > 3 || channels_ < 1) return -1;
    WebRtcAgcConfig config{};
    config.targetLevelDbfs = kTargetLevelDbfs;
    // Only mode 0 takes the caller's gain, capped at 90, so 120 becomes 90; the other modes use 9
    // dB.
    config.compressionGaindB =
        mode == 0 ? static_cast<int16_t>(std::min<uint32_t>(fixed_gain, 90)) : kCompressionGainDb;
    config.limiterEnable = 1;
    controls_.clear();
    for (int c = 0; c < channels_; ++c) {
      std::unique_ptr<void, Deleter> agc(WebRtcAgc_Create());
      if (!agc || WebRtcAgc_Init(agc.get(), 0, 255, static_cast<int16_t>(mode), rate_) != 0 ||
          WebRtcAgc_set_config(agc.get(), config) != 0) {
        // A failure on any channel frees the controls already made, so none is left half built.
        controls_.clear();
        return -1;
      }
      controls_.push_back(std::move(agc));
    }
    const ae::AudioFormat work{channels_, rate_, AE_SMPL_FMT_S16P};
    int result = ae::SetUpConverter(input_, format, work);
    if (result >= 0) result = ae::SetUpConverter(output_, work, format);
    if (result < 0) {
      controls_.clear();
      return result;
    }
    enabled_ = true;
    return 0;
  }
  // Any held frames are processed or discarded below, then input_ is reset, so nothing is carried
  // into a later Enable(true).
  input_.Enable(false);
  if (Args().GetBool("agc_FlushData", true)) {
    ae::BufferPtr block = ae::NewScratch({channels_, rate_, AE_SMPL_FMT_S16P}, kBlock);
    while (block && input_.GetAvailableSamples() > 0) {
      const int take = std::min(kBlock, input_.GetAvailableSamples());
      // Zeroing pads a short last block with silence. With 100 frames held, 160 are processed and
      // only the 100 real ones are pushed on.
      for (int c = 0; c < channels_; ++c) std::memset(block[c], 0, sizeof(int16_t) * kBlock);
      if (input_.PullSamples(block.get(), take) != take) break;
      if (Process(block.get())) output_.PushSamples(block.get(), take, 0);
    }
  }
  input_.Reset();
  controls_.clear();
  output_.Enable(false);
  enabled_ = false;
  return 0;
}

bool CEffectAgc::Process(AESmplBuf block) {
  int16_t out[kBlock];
  for (int c = 0; c < channels_; ++c) {
    auto* samples = reinterpret_cast<int16_t*>(block[c]);
    const int16_t* in_bands[1] = {samples};
    int16_t* out_bands[1] = {out};
    int32_t mic_out = 0;
    uint8_t saturated = 0;
    // The microphone level in, the echo flag and the band count are fixed, and the result goes to
    // `out` before it is copied back over the channel's plane.
    if (WebRtcAgc_Process(controls_[c].get(), in_bands, 1, kBlock, out_bands, 0, &mic_out, 0,
                          &saturated) != 0) {
      return false;
    }
    std::memcpy(samples, out, sizeof out);
  }
  return true;
}

int CEffectAgc::PushSamples(AESmplBuf buffer, int nb_samples, int) {
  if (!enabled_) return -1;
  if (!buffer || nb_samples <= 0) return 0;
  const int taken = input_.PushSamples(buffer, nb_samples, 0);
  ae::BufferPtr block = ae::NewScratch({channels_, rate_, AE_SMPL_FMT_S16P}, kBlock);
  // Frames short of a whole block stay in input_ until more arrive or the effect is disabled.
  while (block && input_.GetAvailableSamples() >= kBlock) {
    if (input_.PullSamples(block.get(), kBlock) != kBlock) break;
    // A block WebRTC fails on is dropped.
    if (Process(block.get())) output_.PushSamples(block.get(), kBlock, 0);
  }
  return taken;
}

