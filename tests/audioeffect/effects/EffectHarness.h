// Runs one effect made through the library over a whole signal, and measures
// what comes out: levels, lengths, frequencies. Signals are interleaved.
#pragma once

#include "audioeffect/include/twAudioEffect.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace aetest {

struct EffectDeleter {
  void operator()(IAEEffect* effect) const { RAE::__releaseEffect(&effect); }
};
using EffectPtr = std::unique_ptr<IAEEffect, EffectDeleter>;

// An effect of that type with its input format set and `args` applied.
inline EffectPtr Make(AEEffectType type, int channels, int rate, AESmplFmt fmt,
                      const std::function<void(IAEArg*)>& args = {}) {
  EffectPtr effect(RAE::__gnrEffect(type));
  if (!effect) return effect;
  effect->SetInChannels(channels, 0);
  effect->SetInSampleRate(rate, 0);
  effect->SetInSampleFmt(fmt, 0);
  if (args) args(effect->GetArg());
  return effect;
}

// Pushes `input` (interleaved samples of T, `channels` per frame) in blocks
// of `block` frames, without enabling or ending the stream.
template <typename T>
void Push(IAEEffect* effect, const std::vector<T>& input, int channels, int block, int index = 0) {
  const int frames = static_cast<int>(input.size()) / channels;
  for (int at = 0; at < frames; at += block) {
    const int n = std::min(block, frames - at);
    std::vector<T> part(input.begin() + static_cast<long>(at) * channels,
                        input.begin() + static_cast<long>(at + n) * channels);
    uint8_t* planes[8] = {reinterpret_cast<uint8_t*>(part.data())};
    effect->PushSamples(planes, n, index);
  }
}

// Everything the effect has ready, as interleaved T in its output format.
template <typename T>
std::vector<T> PullAll(IAEEffect* effect) {
  const int n = effect->GetAvailableSamples();
  const int channels = effect->GetOutChannels();
  std::vector<T> out(static_cast<size_t>(std::max(n, 0)) * channels);
  if (n > 0) {
    uint8_t* planes[8] = {reinterpret_cast<uint8_t*>(out.data())};
    if (effect->PullSamples(planes, n) != n) out.clear();
  }
  return out;
}

// Enable(true), push everything, Enable(false), pull everything.
template <typename T>
std::vector<T> RunEffect(IAEEffect* effect, const std::vector<T>& input, int channels, int block = 1024) {
  effect->Enable(true);
  std::vector<T> out;
  const int frames = static_cast<int>(input.size()) / channels;
  for (int at = 0; at < frames; at += block) {
    const int n = std::min(block, frames - at);
    std::vector<T> part(input.begin() + static_cast<long>(at) * channels,
                        input.begin() + static_cast<long>(at + n) * channels);
    Push(effect, part, channels, n);
    const std::vector<T> got = PullAll<T>(effect);
    out.insert(out.end(), got.begin(), got.end());
  }
  effect->Enable(false);
  const std::vector<T> rest = PullAll<T>(effect);
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// A sine of `hz` with peak `amp`, the same on every channel.
inline std::vector<float> Sine(double hz, double amp, double seconds, int rate, int channels) {
  const int frames = static_cast<int>(seconds * rate);
  std::vector<float> s(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i) {
    const float v = static_cast<float>(amp * std::sin(2 * M_PI * hz * i / rate));
    for (int c = 0; c < channels; ++c) s[static_cast<size_t>(i) * channels + c] = v;
  }
  return s;
}

// Root mean square of channel `channel` over frames [from, to).
template <typename T>
double Rms(const std::vector<T>& s, int channels, int channel, size_t from, size_t to) {
  double sum = 0;
  to = std::min(to, s.size() / channels);
  if (to <= from) return 0;
  for (size_t i = from; i < to; ++i) {
    const double v = static_cast<double>(s[i * channels + channel]);
    sum += v * v;
  }
  return std::sqrt(sum / static_cast<double>(to - from));
}

inline double Db(double ratio) { return 20.0 * std::log10(ratio); }

// Frequency of channel `channel` from its upward zero crossings.
inline double Frequency(const std::vector<float>& s, int channels, int channel, int rate,
                        size_t from, size_t to) {
  to = std::min(to, s.size() / channels);
  int crossings = 0;
  size_t first = 0, last = 0;
  for (size_t i = from + 1; i < to; ++i) {
    if (s[(i - 1) * channels + channel] < 0 && s[i * channels + channel] >= 0) {
      if (crossings == 0) first = i;
      last = i;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return static_cast<double>(crossings - 1) * rate / static_cast<double>(last - first);
}

}  // namespace aetest
