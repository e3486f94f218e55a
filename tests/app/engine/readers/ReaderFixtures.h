// Files the reader tests make: a silent Monkey's Audio file (frames that
// carry the codec's "stereo silence" flag, which FFmpeg decodes without
// needing the entropy coder), a one-note MIDI file, and a BIN/CUE image of
// an audio CD with its track stubs.
#pragma once

#include <cstdint>
#include <string>

namespace readerfix {

// Stereo 16-bit 44100 Hz silence: `frames` codec frames of 4608 samples,
// the last one holding `final_blocks`.
std::string SilentApe(int frames, int final_blocks);
constexpr int kApeBlocksPerFrame = 4608;

// Format 0, 480 ticks per quarter note at 120 bpm: one note held for
// `ticks`.
std::string OneNoteMidi(int ticks);

// Writes disc.bin (track 1: `first` sectors, track 2: `second` sectors, each
// byte of sector s of the disc equal to s % 251) and disc.cue into `folder`.
void WriteBinCue(const std::string& folder, int first, int second);
// A 44-byte track stub naming `track`.
std::string CdaStub(int track);

uint32_t Le32(const std::string& bytes, size_t at);
uint16_t Le16(const std::string& bytes, size_t at);

}  // namespace readerfix
