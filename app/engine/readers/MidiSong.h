// What a Standard MIDI File's own bytes say before it is played: whether
// every chunk and event is whole, and how long the song lasts by its ticks
// and tempo map. FluidSynth's player parses a file only once rendering has
// begun and then ends silently on a damaged one.
#pragma once

#include <cstdint>
#include <string>

namespace tw::engine {

struct MidiSong {
  bool valid = false;
  double seconds = 0;  // up to the last track's end
};

MidiSong ReadMidiSong(const std::string& bytes);

// No song renders longer than this, however far its ticks reach.
constexpr int kMidiMaxRenderSeconds = 3600;

// Frames to render at most: the song and a release for its last notes.
int64_t MidiRenderFrames(const MidiSong& song, int sampleRate);

}  // namespace tw::engine
