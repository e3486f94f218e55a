/*
 * On enable, builds a one-input filter graph from Description and an output converter in the input
 * format. Each push adds the block to the graph, stamped with a running frame count as pts, and
 * drains whatever the graph yields into output_.
 */
#include "audioeffect/effects/level/CEffectVolume.h"

#include <charconv>

std::string CEffectVolume::Description(float ratio) {
  char text[32];
  // For 0.5 this gives "[in0]volume=0.5[out]".
  const auto end = std::to_chars(text, text + sizeof text, ratio, std::chars_format::general, 6);
  return "[in0]volume=" + std::string(text, end.ptr) + "[out]";
}

int CEffectVolume::Enable(bool on) {
  if (on == enabled_) return 0;
  if (!on) {
    enabled_ = false;
    graph_.Close();
    return output_.Enable(false);
  }
  const ae::AudioFormat format{channels_, sample_rate_, sample_fmt_};
  if (graph_.Open(format, 1, Description(Args().GetFloat("volume_ratio", 1.0f))) < 0) return -1;
  const int result = ae::SetUpConverter(output_, format, format);
  if (result < 0) {
    graph_.Close();
    return result;
  }
  pts_ = 0;
  enabled_ = true;
  return 0;
}

int CEffectVolume::PushSamples(AESmplBuf buffer, int nb_samples, int) {
  if (!enabled_) return -1;
  if (!buffer || nb_samples <= 0) return 0;
  if (graph_.Add(0, buffer, 0, nb_samples, pts_) < 0) return -1;
  pts_ += nb_samples;
  graph_.Take(output_);
  return nb_samples;
}

