/*
 * Builds the byte images used by the reader tests and reads little-endian integers back out of
 * them. Put16 and Put32 append little-endian values as the APE and RIFF layouts need, while
 * PutBe32 appends the big-endian chunk lengths that MIDI uses. SilentApe writes a descriptor,
 * header, seek table and flag-only frames; OneNoteMidi writes a format-0 file; WriteBinCue and
 * CdaStub write a two-track image and its stubs. Le16 and Le32 require the whole field to lie
 * within the string.
 */
#include "tests/app/engine/readers/ReaderFixtures.h"

#include "tests/support/TestFiles.h"

#include <cstdio>

namespace readerfix {

namespace {

void Put16(std::string& s, uint16_t v) { s.append({char(v & 0xff), char(v >> 8)}); }
// Low half first, which gives the four bytes in little-endian order.
void Put32(std::string& s, uint32_t v) {
  Put16(s, static_cast<uint16_t>(v));
  Put16(s, static_cast<uint16_t>(v >> 16));
}
void PutBe32(std::string& s, uint32_t v) {
  s.append({char(v >> 24), char(v >> 16), char(v >> 8), char(v)});
}

}  // namespace

uint32_t Le32(const std::string& b, size_t at) {
  // Each byte is turned into uint8_t before shifting, so a byte above 0x7f cannot sign-extend into
  // the higher bits.
  return static_cast<uint8_t>(b[at]) | (uint32_t{static_cast<uint8_t>(b[at + 1])} << 8) |
         (uint32_t{static_cast<uint8_t>(b[at + 2])} << 16) |
         (uint32_t{static_cast<uint8_t>(b[at + 3])} << 24);
}

uint16_t Le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

std::string SilentApe(int frames, int final_blocks) {
  constexpr uint32_t kFrameBytes = 16;
  // The first frame starts after the 52-byte descriptor, the 24-byte header and 4 bytes per seek
  // entry; for 3 frames that is 52 + 24 + 12 = 88.
  const uint32_t first = 52 + 24 + 4 * static_cast<uint32_t>(frames);
  std::string s = "MAC ";
  Put16(s, 3990);  // version
  Put16(s, 0);
  Put32(s, 52);  // descriptor
  Put32(s, 24);  // header
  Put32(s, 4 * static_cast<uint32_t>(frames));  // seek table
  Put32(s, 0);   // stored WAV header
  Put32(s, kFrameBytes * static_cast<uint32_t>(frames));
  Put32(s, 0);
  Put32(s, 0);   // WAV tail
  s.append(16, '\0');  // MD5
  Put16(s, 2000);  // compression level
  Put16(s, 0);
  Put32(s, kApeBlocksPerFrame);
  Put32(s, static_cast<uint32_t>(final_blocks));
  Put32(s, static_cast<uint32_t>(frames));
  Put16(s, 16);
  Put16(s, 2);
  Put32(s, 44100);
  // Each seek entry is the absolute offset of its frame: 88, 104, 120 for three frames.
  for (int i = 0; i < frames; ++i) Put32(s, first + kFrameBytes * static_cast<uint32_t>(i));
  for (int i = 0; i < frames; ++i) {
    // Each frame is 16 bytes: CRC word, flags word and 8 zero bytes, matching kFrameBytes.
    Put32(s, 0x80000000u);  // CRC with "frame flags follow"
    Put32(s, 3);            // stereo silence
    s.append(8, '\0');
  }
  return s;
}

std::string OneNoteMidi(int ticks) {
  std::string track;
  // Writes a variable-length quantity, 7 bits per byte with the high bit set on all but the last
  // byte, most significant group first; 480 becomes 0x83 0x60. Five bytes cover any 32-bit value.
  auto delta = [&](uint32_t v) {
    char bytes[5];
    int n = 0;
    bytes[n++] = static_cast<char>(v & 0x7f);
    while (v >>= 7) bytes[n++] = static_cast<char>((v & 0x7f) | 0x80);
    while (n) track.push_back(bytes[--n]);
  };
  delta(0);
  track += std::string("\xC0\x00", 2);  // piano
  delta(0);
  track += std::string("\x90\x3C\x64", 3);  // note on, middle C
  delta(static_cast<uint32_t>(ticks));
  track += std::string("\x80\x3C\x40", 3);  // note off
  delta(0);
  track += std::string("\xFF\x2F\x00", 3);  // end of track
  std::string s = "MThd";
  PutBe32(s, 6);
  // 0x01E0 is 480 ticks per quarter note.
  s += std::string("\x00\x00\x00\x01\x01\xE0", 6);  // format 0, 1 track, 480 ticks
  s += "MTrk";
  PutBe32(s, static_cast<uint32_t>(track.size()));
  return s + track;
}

void WriteBinCue(const std::string& folder, int first, int second) {
  std::string bin;
  for (int sector = 0; sector < first + second; ++sector) {
    // Every byte of sector s is s % 251.
    bin.append(2352, static_cast<char>(sector % 251));
  }
  twtest::WriteFile(folder + "/disc.bin", bin);
  char start[16];
  // Converts the sector count into minutes:seconds:frames at 75 frames a second, so 4500 frames
  // make a minute; 45 gives 00:00:45.
  std::snprintf(start, sizeof start, "%02d:%02d:%02d", first / 4500, first / 75 % 60, first % 75);
  twtest::WriteFile(folder + "/disc.cue", std::string("FILE \"disc.bin\" BINARY\n") +
                                               "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n" +
                                               "  TRACK 02 AUDIO\n    INDEX 01 " + start + "\n");
}

std::string CdaStub(int track) {
  // 44 bytes in all, with the track number at offset 22.
  std::string s = "RIFF";
  Put32(s, 36);
  s += "CDDAfmt ";
  Put32(s, 24);
  Put16(s, 1);
  Put16(s, static_cast<uint16_t>(track));
  Put32(s, 0x12345678);
  Put32(s, 0);
  Put32(s, 45);
  s.append(8, '\0');
  return s;
}

}  // namespace readerfix
