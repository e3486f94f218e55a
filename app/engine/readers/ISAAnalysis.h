// Readers for sources FFmpeg cannot open itself (Monkey's Audio, MIDI, CD
// track stubs): each turns its source into a 16-bit PCM WAV file, which is
// then converted like any other input. Pick one with CreateSAAnalysis.
#pragma once

#include <memory>

namespace tw::engine {

class ISAAnalysis {
public:
  virtual ~ISAAnalysis() = default;
  // Remembers the source (UTF-8) and arms the reader; 0 when accepted.
  virtual int SetInputFile(const char* path) = 0;
  // CD track 5, Monkey's Audio 6, MIDI 9.
  virtual int GetType() = 0;
  // A resource the reader needs (the MIDI reader's SoundFont); returns 0.
  virtual int SetResourcePath(const char* path) = 0;
  // 0 when the source can be converted, -1 when not.
  virtual int Check() = 0;
  // Writes the source as a WAV file at `wav_path` (UTF-8). On failure or
  // cancel nothing is left at that path.
  virtual bool ConvertToWav(const char* wav_path) = 0;
  virtual const char* GetOutExt() = 0;
  // The last failure text (UTF-8), or empty.
  virtual const char* GetMessage() = 0;
  // Running flag = !cancel; returns the previous running value. Safe from
  // another thread.
  virtual bool Cancel(bool cancel) = 0;
};

// The reader for the file's extension ("mid", "ape", "cda", any case), armed
// and checked; null for other extensions or a source that fails the check.
std::unique_ptr<ISAAnalysis> CreateSAAnalysis(const char* path);

}  // namespace tw::engine
