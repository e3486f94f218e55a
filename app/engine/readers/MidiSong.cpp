/*
 * Checks a Standard MIDI File's structure and estimates its length without playing it.
 * ReadMidiSong parses the header, then walks the declared number of track chunks, each through its
 * own bounded Reader. ReadTrack steps over every event while adding tempo changes to a single map
 * shared by all tracks and raising the common end tick. The length then comes either from SMPTE
 * frames or from the tempo map, and MidiRenderFrames adds a release and caps the result.
 */
#include "app/engine/readers/MidiSong.h"

#include <algorithm>
#include <map>

namespace tw::engine {

namespace {

constexpr double kReleaseSeconds = 5.0;
constexpr uint32_t kDefaultTempo = 500000;  // microseconds per quarter note

class Reader {
public:
  // Reads bytes from index from up to, but not including, to; the Reader keeps a reference, so the
  // string must outlive it.
  Reader(const std::string& bytes, size_t from, size_t to) : b_(bytes), at_(from), end_(to) {}

  bool Byte(uint8_t& v) {
    if (at_ >= end_) return false;
    v = static_cast<uint8_t>(b_[at_++]);
    return true;
  }
  // A big-endian value of n bytes, e.g. 01 E0 gives 480.
  bool Be(int n, uint32_t& v) {
    v = 0;
    for (uint8_t c = 0; n-- > 0;) {
      if (!Byte(c)) return false;
      v = (v << 8) | c;
    }
    return true;
  }
  // A variable-length quantity: at most four bytes.
  bool Vlq(uint32_t& v) {
    v = 0;
    // Seven bits per byte, with the high bit meaning more bytes follow; e.g. 81 00 gives 128, and
    // a fourth byte that still has the high bit set fails.
    for (int i = 0; i < 4; ++i) {
      uint8_t c = 0;
      if (!Byte(c)) return false;
      v = (v << 7) | (c & 0x7f);
      if (!(c & 0x80)) return true;
    }
    return false;
  }
  bool Skip(uint32_t n) {
    // Compared with the bytes left, so a length past the end fails instead of moving beyond it.
    if (n > end_ - at_) return false;
    at_ += n;
    return true;
  }
  size_t At() const { return at_; }
  bool Done() const { return at_ >= end_; }

private:
  const std::string& b_;
  size_t at_;
  size_t end_;
};

// Reads one track's events; records its tempo changes and its end tick.
bool ReadTrack(Reader& r, std::map<uint64_t, uint32_t>& tempos, uint64_t& endTick) {
  uint64_t tick = 0;
  // Running status: a data byte in place of a status byte reuses the last channel status, and with
  // none yet the track fails.
  int status = -1;
  while (!r.Done()) {
    uint32_t delta = 0;
    if (!r.Vlq(delta)) return false;
    tick += delta;
    uint8_t c = 0;
    if (!r.Byte(c)) return false;
    if (c == 0xFF) {
      uint8_t type = 0;
      uint32_t length = 0;
      if (!r.Byte(type) || !r.Vlq(length)) return false;
      if (type == 0x51 && length == 3) {
        uint32_t tempo = 0;
        if (!r.Be(3, tempo)) return false;
        // All tracks share one map keyed by absolute tick, so a later track overwrites an earlier
        // one at the same tick; a tempo of zero is ignored.
        if (tempo > 0) tempos[tick] = tempo;
      } else if (!r.Skip(length)) {
        return false;
      }
      // Meta type 0x2F stops the track; any bytes after it are not read.
      if (type == 0x2F) break;
      continue;
    }
    if (c == 0xF0 || c == 0xF7) {
      uint32_t length = 0;
      if (!r.Vlq(length) || !r.Skip(length)) return false;
      continue;
    }
    // System bytes above 0xF0, apart from 0xF7 and 0xFF, fail the track.
    if (c > 0xF0) return false;
    int first = -1;
    if (c & 0x80) {
      status = c;
    } else {
      if (status < 0) return false;
      first = c;
    }
    const int kind = status & 0xF0;
    // Status kinds 0xC0 and 0xD0 take one data byte and the others two; every data byte must have
    // its high bit clear.
    const int data = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
    uint8_t v = 0;
    for (int i = first >= 0 ? 1 : 0; i < data; ++i) {
      if (!r.Byte(v) || (v & 0x80)) return false;
    }
  }
  endTick = std::max(endTick, tick);
  return true;
}

}  // namespace

MidiSong ReadMidiSong(const std::string& bytes) {
  MidiSong song;
  Reader r(bytes, 0, bytes.size());
  uint32_t id = 0, length = 0, format = 0, tracks = 0, division = 0;
  if (!r.Be(4, id) || id != 0x4D546864 || !r.Be(4, length) || length < 6 || !r.Be(2, format) ||
      !r.Be(2, tracks) || !r.Be(2, division) || !r.Skip(length - 6) || format > 2 || tracks == 0 ||
      division == 0) {
    return song;
  }
  std::map<uint64_t, uint32_t> tempos;
  uint64_t endTick = 0;
  // The player reads the declared number of tracks and steps over chunks of
  // other kinds; what follows the last track is not read.
  for (uint32_t found = 0; found < tracks;) {
    if (!r.Be(4, id) || !r.Be(4, length)) return song;
    const size_t start = r.At();
    if (!r.Skip(length)) return song;
    if (id != 0x4D54726B) continue;
    Reader track(bytes, start, start + length);
    if (!ReadTrack(track, tempos, endTick)) return song;
    ++found;
  }
  if (division & 0x8000) {
    // With the high bit set, the high byte is a negative frame rate and the low byte is ticks per
    // frame; e.g. 0xE7 gives 25 fps, and 29 is treated as 29.97.
    const int fps = -static_cast<int8_t>(division >> 8);
    const int ticksPerFrame = division & 0xFF;
    if (fps <= 0 || ticksPerFrame == 0) return song;
    const double rate = (fps == 29 ? 29.97 : fps) * ticksPerFrame;
    song.seconds = static_cast<double>(endTick) / rate;
  } else {
    double seconds = 0;
    uint64_t at = 0;
    uint32_t tempo = kDefaultTempo;
    // Each tempo holds from its tick to the next one. E.g. with division 480, the default tempo
    // and end tick 960, the length is 960 * 500000 / 1e6 / 480 = 1 second.
    for (const auto& [tick, next] : tempos) {
      if (tick >= endTick) break;
      seconds += static_cast<double>(tick - at) * tempo / 1e6 / division;
      at = tick;
      tempo = next;
    }
    song.seconds = seconds + static_cast<double>(endTick - at) * tempo / 1e6 / division;
  }
  song.valid = true;
  return song;
}

int64_t MidiRenderFrames(const MidiSong& song, int sampleRate) {
  // E.g. a 10-second song at 44100 Hz gives (10 + 5) * 44100 = 661500 frames; no song goes past
  // 3600 seconds.
  const double seconds = std::min<double>(song.seconds + kReleaseSeconds, kMidiMaxRenderSeconds);
  return static_cast<int64_t>(seconds * sampleRate);
}

}  // namespace tw::engine
