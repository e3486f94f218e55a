/*
 * Runs one WebRTC noise suppressor per channel on 160-frame blocks of planar 16-bit audio at 16000
 * Hz. The input_ converter brings the stream to that format, and output_ brings it back.
 * PushSamples suppresses the whole blocks it takes, and Enable(false) finishes the remainder
 * before freeing the suppressors.
 */
#include "audioeffect/effects/webrtc/CEffectWebtrcNs.h"

#include "audioeffect/effects/EffectFormat.h"

#include <algorithm>

namespace {

constexpr int kRate = 16000;

}  // namespace

CEffectWebtrcNs::~CEffectWebtrcNs() = default;

int CEffectWebtrcNs::Reset() {
  input_.Reset();
  return output_.Reset();
}

int CEffectWebtrcNs::Enable(bool on) {
  // Each call to Enable(true) builds the converters first, so a suppressor failure returns -1
  // while enabled_ stays false.
  if (on == enabled_) return 0;
  const ae::AudioFormat format{channels_, sample_rate_, sample_fmt_};
  const ae::AudioFormat work{channels_, kRate, AE_SMPL_FMT_S16P};
  if (on) {
    int result = ae::SetUpConverter(input_, format, work);
    if (result >= 0) result = ae::SetUpConverter(output_, work, format);
    if (result < 0) return result;
    const int level = Args().GetInt("webrtc_ns_level", 0);
    suppressors_.clear();
    for (int c = 0; c < channels_; ++c) {
      std::unique_ptr<NsHandle, Deleter> ns(WebRtcNs_Create());
      if (!ns || WebRtcNs_Init(ns.get(), kRate) != 0 || WebRtcNs_set_policy(ns.get(), level) != 0) {
        suppressors_.clear();
        return -1;
      }
      suppressors_.push_back(std::move(ns));
    }
    enabled_ = true;
    return 0;
  }
  // End of stream: the last partial block is processed padded with silence,
  // and only its real frames go on.
  input_.Enable(false);
  ae::BufferPtr block = ae::NewScratch(work, kBlock);
  // With 250 frames held, the first pass takes 160. The second takes 90, suppresses them with 70
  // silent frames, and pushes on only the 90.
  while (block && input_.GetAvailableSamples() > 0) {
    const int take = std::min(kBlock, input_.GetAvailableSamples());
    for (int c = 0; c < channels_; ++c) std::fill_n(reinterpret_cast<int16_t*>(block[c]), kBlock, 0);
    if (input_.PullSamples(block.get(), take) != take) break;
    Process(block.get());
    output_.PushSamples(block.get(), take, 0);
  }
  suppressors_.clear();
  output_.Enable(false);
  enabled_ = false;
  return 0;
}

void CEffectWebtrcNs::Process(AESmplBuf block) {
  float in[kBlock];
  float out[kBlock];
  for (int c = 0; c < channels_; ++c) {
    auto* samples = reinterpret_cast<int16_t*>(block[c]);
    std::copy_n(samples, kBlock, in);
    // Each sample is copied as a float on the 16-bit scale. The block is analyzed and then
    // suppressed from that same copy into `out`.
    const float* in_bands[1] = {in};
    float* out_bands[1] = {out};
    WebRtcNs_Analyze(suppressors_[c].get(), in);
    WebRtcNs_Process(suppressors_[c].get(), in_bands, 1, out_bands);
    for (int i = 0; i < kBlock; ++i) {
      // The suppressor's floats are clamped to the 16-bit range before narrowing, so 40000.0
      // becomes 32767.
      samples[i] = static_cast<int16_t>(std::clamp(out[i], -32768.0f, 32767.0f));
    }
  }
}

int CEffectWebtrcNs::PushSamples(AESmplBuf buffer, int nb_samples, int) {
  if (!enabled_) return -1;
  if (!buffer || nb_samples <= 0) return 0;
  const int taken = input_.PushSamples(buffer, nb_samples, 0);
  const ae::AudioFormat work{channels_, kRate, AE_SMPL_FMT_S16P};
  ae::BufferPtr block = ae::NewScratch(work, kBlock);
  while (block && input_.GetAvailableSamples() > kBlock) {
    if (input_.PullSamples(block.get(), kBlock) != kBlock) break;
    Process(block.get());
    output_.PushSamples(block.get(), kBlock, 0);
  }
  return taken;
}

