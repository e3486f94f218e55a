// Monkey's Audio files to WAV through FFmpeg's "ape" demuxer and decoder.
// The file is always read as Monkey's Audio, whatever its content claims.
#pragma once

#include "app/engine/readers/ISAAnalysis.h"

#include <atomic>
#include <string>

namespace tw::engine {

class CAnalysisApe : public ISAAnalysis {
public:
  int SetInputFile(const char* path) override;
  int GetType() override { return 6; }
  int SetResourcePath(const char*) override { return 0; }
  int Check() override { return 0; }
  // False when the file does not decode to its end, or when cancelled.
  bool ConvertToWav(const char* wav_path) override;
  const char* GetOutExt() override { return "wav"; }
  const char* GetMessage() override { return ""; }
  bool Cancel(bool cancel) override { return running_.exchange(!cancel); }

private:
  std::string source_;
  std::atomic<bool> running_{true};
};

}  // namespace tw::engine
