/*
 * Mixes two pushed inputs, 0 and 1. Each goes through converters_[i] into out_, whose format comes
 * from the "mixmem_Out*" arguments and defaults to input 0's. Mix feeds equal frame counts from
 * both into a two-input graph whose result lands in output_. With "mixmem_fSize" 0, a mix happens
 * whenever both inputs hold frames; otherwise exactly one block is mixed once both hold more than
 * a block. Input formats must be set before Enable, which builds the graph and converters from
 * them.
 */
#include "audioeffect/effects/mixing/CEffectMixerMem.h"

#include "audioeffect/effects/mixing/MixDescription.h"

#include <algorithm>

namespace {

bool ValidInput(int input) { return input == 0 || input == 1; }

}  // namespace

int CEffectMixerMem::Reset() {
  converters_[0].Reset();
  converters_[1].Reset();
  return output_.Reset();
}

void CEffectMixerMem::SetInChannels(int value, int input) {
  if (ValidInput(input)) in_[input].channels = value;
  // Input 0 is also mirrored into the base class's fields; an input other than 0 or 1 is ignored.
  if (input == 0) channels_ = value;
}

void CEffectMixerMem::SetInSampleRate(int value, int input) {
  if (ValidInput(input)) in_[input].rate = value;
  if (input == 0) sample_rate_ = value;
}

void CEffectMixerMem::SetInSampleFmt(AESmplFmt value, int input) {
  if (ValidInput(input)) in_[input].fmt = value;
  if (input == 0) sample_fmt_ = value;
}

int CEffectMixerMem::GetInChannels(int input) { return ValidInput(input) ? in_[input].channels : 0; }
int CEffectMixerMem::GetInSampleRate(int input) { return ValidInput(input) ? in_[input].rate : 0; }
AESmplFmt CEffectMixerMem::GetInSampleFmt(int input) {
  return ValidInput(input) ? in_[input].fmt : AE_SMPL_FMT_NONE;
}

AESmplFmt CEffectMixerMem::GetOutSampleFmt() {
  return static_cast<AESmplFmt>(
      Args().GetUInt("mixmem_Outfmt", static_cast<uint32_t>(in_[0].fmt)));
}

int CEffectMixerMem::GetOutChannels() {
  return static_cast<int>(Args().GetUInt("mixmem_Outchnl", static_cast<uint32_t>(in_[0].channels)));
}

int CEffectMixerMem::GetOutSampleRate() {
  return static_cast<int>(Args().GetUInt("mixmem_Outsmpl", static_cast<uint32_t>(in_[0].rate)));
}

ae::AudioFormat CEffectMixerMem::OutFormat() {
  return {GetOutChannels(), GetOutSampleRate(), GetOutSampleFmt()};
}

int CEffectMixerMem::Enable(bool on) {
  if (on == enabled_) return 0;
  if (!on) {
    const int a0 = converters_[0].GetAvailableSamples();
    const int a1 = converters_[1].GetAvailableSamples();
    const int most = std::max(a0, a1);
    const int least = std::min(a0, a1);
    // Mode 2 mixes everything left, padding the shorter input with silence. Mode 1 mixes the
    // longer length but keeps only the shorter. Other modes drop the leftovers.
    const int mode = Args().GetInt("mixmem_FlushData", 2);
    if (most > 0 && (mode == 2 || (mode == 1 && least > 0))) Mix(most, mode == 1 ? least : most);
    output_.Enable(false);
    converters_[0].Enable(false);
    converters_[1].Enable(false);
    graph_.Close();
    enabled_ = false;
    return 0;
  }
  const CAEArg& args = Args();
  const float first = static_cast<float>(args.GetInt("mix_volume_src", 100)) / 100.0f;
  const float second = static_cast<float>(args.GetInt("mix_volume_dst", 100)) / 100.0f;
  // Capped at 1 << 30 so the cast to int cannot overflow.
  block_ = static_cast<int>(std::min<uint32_t>(args.GetUInt("mixmem_fSize", 0), 1u << 30));
  out_ = OutFormat();
  if (graph_.Open(out_, 2, ae::MixDescription(first, second)) < 0) return -1;
  int result = ae::SetUpConverter(converters_[0], in_[0], out_);
  if (result >= 0) result = ae::SetUpConverter(converters_[1], in_[1], out_);
  if (result >= 0) result = ae::SetUpConverter(output_, out_, out_);
  if (result < 0) {
    graph_.Close();
    return result;
  }
  pts_ = 0;
  enabled_ = true;
  return 0;
}

int CEffectMixerMem::Mix(int n, int keep) {
  ae::BufferPtr parts[2] = {ae::NewScratch(out_, n), ae::NewScratch(out_, n)};
  if (!parts[0] || !parts[1]) return 0;
  // A shorter input is padded with the silence the scratch buffers start as.
  for (int i = 0; i < 2; ++i) {
    const int have = std::min(n, converters_[i].GetAvailableSamples());
    if (have > 0) converters_[i].PullSamples(parts[i].get(), have);
  }
  if (graph_.Add(0, parts[0].get(), 0, n, pts_) < 0 || graph_.Add(1, parts[1].get(), 0, n, pts_) < 0) {
    return 0;
  }
  pts_ += n;
  // With keep below n, the graph's output goes to a temporary converter and only the first keep
  // frames reach output_. Flushing 300 and 100 frames in mode 1 mixes 300 and keeps 100.
  if (keep >= n) {
    const int got = graph_.Take(output_);
    return got < 0 ? 0 : got;
  }
  CEffectRsmpl mixed;
  if (ae::SetUpConverter(mixed, out_, out_) < 0 || graph_.Take(mixed) < 0) return 0;
  const int take = std::min(keep, mixed.GetAvailableSamples());
  return ae::MoveFrames(mixed, output_, out_, take);
}

int CEffectMixerMem::PushSamples(AESmplBuf buffer, int nb_samples, int input) {
  if (!enabled_ || !buffer || nb_samples <= 0 || !ValidInput(input)) return 0;
  const int taken = converters_[input].PushSamples(buffer, nb_samples, 0);
  const int a0 = converters_[0].GetAvailableSamples();
  const int a1 = converters_[1].GetAvailableSamples();
  int n = 0;
  if (block_ == 0 && a0 >= 1 && a1 >= 1) {
    n = std::min(a0, a1);
  } else if (block_ > 0 && block_ < a0 && block_ < a1) {
    n = block_;
  }
  // Returns the frames mixed when a mix happens, otherwise what the converter accepted.
  if (n > 0) return Mix(n, n);
  return taken;
}

