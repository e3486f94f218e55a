// CD track stubs (".cda") to WAV: the stub names a track, the track's raw
// audio sectors (44100 Hz, 2 channels, 16 bits) are read from its disc
// (CdDisc) and written as they come.
#pragma once

#include "app/engine/readers/CdaStub.h"
#include "app/engine/readers/ISAAnalysis.h"

#include <atomic>
#include <string>

namespace tw::engine {

class CAnalysisCda : public ISAAnalysis {
public:
  // -1 when the stub cannot be read.
  int SetInputFile(const char* path) override;
  int GetType() override { return 5; }
  int SetResourcePath(const char*) override { return 0; }
  // 0 for a stub with the CD track tags.
  int Check() override;
  bool ConvertToWav(const char* wav_path) override;
  const char* GetOutExt() override { return "wav"; }
  const char* GetMessage() override { return message_.c_str(); }
  // Also stops a rip in progress, which then leaves no file.
  bool Cancel(bool cancel) override;

private:
  bool Validate();
  bool Rip(const std::string& wav_path);

  std::string path_;
  bool stub_read_ = false;
  CdaStub stub_;
  std::string last_error_;
  std::string message_;
  std::atomic<bool> running_{true};
  std::atomic<bool> keep_output_{true};
};

}  // namespace tw::engine
