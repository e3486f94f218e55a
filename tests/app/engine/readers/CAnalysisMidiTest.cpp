#include "app/engine/readers/CAnalysisMidi.h"
#include "tests/app/engine/readers/ReaderFixtures.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>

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

}  // namespace
