// MIDI files to WAV through FluidSynth: the file's player drives the
// synthesizer, whose 16-bit stereo output at 44100 Hz is written as it is
// rendered. Without a SoundFont given, Debian's General MIDI SoundFont
// (timgm6mb-soundfont) is used. Nothing is printed to standard output.
#pragma once

#include "app/engine/readers/ISAAnalysis.h"

#include <atomic>
#include <string>

namespace tw::engine {

class WavWriter;

class CAnalysisMidi : public ISAAnalysis {
public:
  static constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

  int SetInputFile(const char* path) override;
  int GetType() override { return 9; }
  // An empty path means the default SoundFont.
  int SetResourcePath(const char* path) override;
  int Check() override { return 0; }
  bool ConvertToWav(const char* wav_path) override;
  const char* GetOutExt() override { return "wav"; }
  const char* GetMessage() override { return message_.c_str(); }
  bool Cancel(bool cancel) override { return running_.exchange(!cancel); }

private:
  bool Render(WavWriter& wav);

  std::string sound_font_;
  std::string source_;
  std::string message_;
  std::atomic<bool> running_{true};
  int channels_ = 2;
  int sample_rate_ = 44100;
};

}  // namespace tw::engine
