#include "app/engine/readers/CAnalysisMidi.h"
#include "app/engine/readers/MidiSong.h"
#include "tests/app/engine/readers/ReaderFixtures.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>

using namespace tw::engine;

namespace {

using readerfix::Le16;
using readerfix::Le32;

// Runs the conversion with standard output sent to a file; returns what the
// conversion printed there.
std::string ConvertCapturingStdout(CAnalysisMidi& reader, const std::string& wav, bool* ok) {
  twtest::TempDir dir;
  fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int capture = open((dir / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(capture, STDOUT_FILENO);
  *ok = reader.ConvertToWav(wav.c_str());
  fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(capture);
  return twtest::ReadFile(dir / "stdout");
}

TEST(CAnalysisMidi, RendersWithTheDefaultSoundFont) {
  twtest::TempDir dir;
  twtest::WriteFile(dir / "note.mid", readerfix::OneNoteMidi(480));  // half a second
  CAnalysisMidi reader;
  reader.SetInputFile((dir / "note.mid").c_str());
  bool ok = false;
  EXPECT_EQ(ConvertCapturingStdout(reader, dir / "note.wav", &ok), "");
  ASSERT_TRUE(ok) << reader.GetMessage();
  const std::string wav = twtest::ReadFile(dir / "note.wav");
  ASSERT_GT(wav.size(), 46u);
  EXPECT_EQ(Le16(wav, 22), 2);
  EXPECT_EQ(Le32(wav, 24), 44100u);
  EXPECT_EQ(Le32(wav, 28), 176400u);
  EXPECT_EQ(Le16(wav, 32), 4);
  EXPECT_EQ(Le32(wav, 42), wav.size() - 46);
  const double seconds = static_cast<double>(wav.size() - 46) / 176400;
  // The note, then its release until the synthesizer falls silent.
  EXPECT_GT(seconds, 0.45);
  EXPECT_LT(seconds, 6.0);
  double sum = 0;
  for (size_t at = 46; at + 1 < wav.size(); at += 2) {
    const double v = static_cast<int16_t>(Le16(wav, at));
    sum += v * v;
  }
  EXPECT_GT(std::sqrt(sum / ((wav.size() - 46) / 2)), 100.0);
}

TEST(CAnalysisMidi, SoundFontThatDoesNotLoadIsReported) {
  twtest::TempDir dir;
  twtest::WriteFile(dir / "note.mid", readerfix::OneNoteMidi(480));
  twtest::WriteFile(dir / "bad.sf2", "RIFF junk");
  for (const std::string& font : {dir / "bad.sf2", dir / "missing.sf2"}) {
    CAnalysisMidi reader;
    reader.SetInputFile((dir / "note.mid").c_str());
    reader.SetResourcePath(font.c_str());
    EXPECT_FALSE(reader.ConvertToWav((dir / "note.wav").c_str()));
    EXPECT_STREQ(reader.GetMessage(), "音色文件加载异常");
    EXPECT_FALSE(twtest::Exists(dir / "note.wav"));
  }
}

TEST(CAnalysisMidi, UnreadableOrCancelledSourcesLeaveNoFile) {
  twtest::TempDir dir;
  twtest::WriteFile(dir / "text.mid", "this is no MIDI file");
  twtest::WriteFile(dir / "note.mid", readerfix::OneNoteMidi(480));
  std::string cut = readerfix::OneNoteMidi(480);
  twtest::WriteFile(dir / "cut.mid", cut.substr(0, cut.size() - 6));
  for (const char* name : {"text.mid", "missing.mid", "note.mid", "cut.mid"}) {
    CAnalysisMidi reader;
    reader.SetInputFile((dir / name).c_str());
    const bool cancel = std::string(name) == "note.mid";
    if (cancel) reader.Cancel(true);
    const bool ok = reader.ConvertToWav((dir / "out.wav").c_str());
    if (std::string(name) == "cut.mid") {
      // A track cut short plays what it holds, or nothing: never a broken file.
      if (ok) {
        EXPECT_GT(twtest::FileSize(dir / "out.wav"), 46);
      }
      continue;
    }
    EXPECT_FALSE(ok) << name;
    EXPECT_FALSE(twtest::Exists(dir / "out.wav")) << name;
  }
}

// Damaged files of every kind: the player cannot read them, so no WAV file.
TEST(CAnalysisMidi, DamagedFilesFailWithoutAFile) {
  twtest::TempDir dir;
  const std::string note = readerfix::OneNoteMidi(480);
  std::string bad_length = note;
  bad_length.replace(18, 4, "\x7F\xFF\xFF\xFF");
  std::string garbage = "MThd";
  for (int i = 0; i < 1024; ++i) garbage.push_back(static_cast<char>(i));
  std::string two_tracks_declared = note;
  two_tracks_declared[11] = 2;
  for (const std::string& bytes : {note.substr(0, 14), note.substr(0, note.size() / 2), bad_length,
                                   garbage, two_tracks_declared}) {
    twtest::WriteFile(dir / "bad.mid", bytes);
    CAnalysisMidi reader;
    reader.SetInputFile((dir / "bad.mid").c_str());
    EXPECT_FALSE(reader.ConvertToWav((dir / "out.wav").c_str())) << bytes.size();
    EXPECT_FALSE(twtest::Exists(dir / "out.wav")) << bytes.size();
    EXPECT_STRNE(reader.GetMessage(), "");
  }
}

std::string Vlq(uint32_t v) {
  std::string out(1, static_cast<char>(v & 0x7f));
  while (v >>= 7) out.insert(out.begin(), static_cast<char>((v & 0x7f) | 0x80));
  return out;
}

std::string Track(const std::string& events) {
  const uint32_t n = static_cast<uint32_t>(events.size());
  return std::string("MTrk") + static_cast<char>(n >> 24) + static_cast<char>(n >> 16) +
         static_cast<char>(n >> 8) + static_cast<char>(n) + events;
}

std::string Header(int format, int tracks, int division) {
  return std::string("MThd\0\0\0\x06\0", 9) + static_cast<char>(format) + '\0' +
         static_cast<char>(tracks) + static_cast<char>(division >> 8) + static_cast<char>(division);
}

const std::string kEnd = std::string("\xFF\x2F\x00", 3);

TEST(MidiSong, LengthFollowsTheTempoMapAcrossTracks) {
  // Tempo track: 120 bpm, after two beats 60 bpm; a note track of four beats
  // using running status, a system-exclusive message and a text event.
  const std::string tempo = Vlq(0) + std::string("\xFF\x51\x03\x07\xA1\x20", 6) + Vlq(960) +
                            std::string("\xFF\x51\x03\x0F\x42\x40", 6) + Vlq(0) + kEnd;
  const std::string notes = Vlq(0) + std::string("\xF0\x03\x7E\x7F\xF7", 5) + Vlq(0) +
                            std::string("\xFF\x01\x02hi", 5) + Vlq(0) + "\x90\x3C\x64" +
                            Vlq(1920) + std::string("\x3C\x00", 2) + Vlq(0) + kEnd;
  const MidiSong song = ReadMidiSong(Header(1, 2, 480) + Track(tempo) + Track(notes));
  ASSERT_TRUE(song.valid);
  // Two beats at 0.5 s, two at 1 s.
  EXPECT_NEAR(song.seconds, 3.0, 1e-9);
  // Time code division: 25 frames of 40 ticks a second.
  const MidiSong smpte = ReadMidiSong(Header(0, 1, 0xE728) + Track(Vlq(0) + "\x90\x3C\x64" + Vlq(2500) + kEnd));
  ASSERT_TRUE(smpte.valid);
  EXPECT_NEAR(smpte.seconds, 2.5, 1e-9);
}

TEST(MidiSong, DamagedEventsAreInvalid) {
  for (const std::string& events :
       {Vlq(0) + "\x3C\x64" + Vlq(0) + kEnd,              // data without a status
        Vlq(0) + "\x90\x3C",                               // message cut by the chunk
        Vlq(0) + std::string("\xFF\x51\x7F\x07", 4),       // meta longer than the chunk
        std::string("\xFF\xFF\xFF\xFF\x7F") + kEnd}) {      // delta of five bytes
    EXPECT_FALSE(ReadMidiSong(Header(0, 1, 480) + Track(events)).valid) << events.size();
  }
  EXPECT_FALSE(ReadMidiSong("MThd").valid);
  EXPECT_FALSE(ReadMidiSong(Header(0, 1, 0)).valid);
}

// A note held for days renders no longer than the fixed maximum; an
// ordinary song renders its length and a little release.
TEST(MidiSong, RenderLimitIsTheSongsLengthWithinAFixedMaximum) {
  const MidiSong held = ReadMidiSong(readerfix::OneNoteMidi(0x0FFFFFFF));
  ASSERT_TRUE(held.valid);
  EXPECT_GT(held.seconds, 3600.0 * 24);
  EXPECT_EQ(MidiRenderFrames(held, 44100), static_cast<int64_t>(kMidiMaxRenderSeconds) * 44100);
  const MidiSong half = ReadMidiSong(readerfix::OneNoteMidi(480));
  ASSERT_TRUE(half.valid);
  EXPECT_NEAR(half.seconds, 0.5, 1e-9);
  EXPECT_GE(MidiRenderFrames(half, 44100), 44100 / 2);
  EXPECT_LE(MidiRenderFrames(half, 44100), 44100 * 6);
}

}  // namespace
