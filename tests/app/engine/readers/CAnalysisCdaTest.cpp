/*
 * Checks that CAnalysisCda turns a CD track stub into WAV by finding a BIN/CUE image in the stub's
 * folder. The fixtures make an image whose sector bytes reveal their position, so each track's WAV
 * data can be compared byte for byte with its slice of disc.bin. Other tests cover a cue sheet
 * with an unquoted file name, failures with their exact message text, cancellation, and stubs that
 * are malformed or missing.
 */
#include "app/engine/readers/CAnalysisCda.h"
#include "tests/app/engine/readers/ReaderFixtures.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

using namespace tw::engine;

namespace {

using readerfix::Le32;

// Returns the reader's message text and reports the conversion result through `ok`.
std::string Convert(const std::string& stub, const std::string& wav, bool* ok, bool cancel = false) {
  CAnalysisCda reader;
  reader.SetInputFile(stub.c_str());
  // EXPECT rather than ASSERT, so the conversion still runs and reports its own message if the
  // check fails.
  EXPECT_EQ(reader.Check(), 0);
  if (cancel) reader.Cancel(true);
  *ok = reader.ConvertToWav(wav.c_str());
  return reader.GetMessage();
}

TEST(CAnalysisCda, RipsEachTrackOfTheImage) {
  twtest::TempDir dir;
  // Track 1 holds sectors 0 to 44, and track 2 starts at sector 45 with 12 sectors.
  readerfix::WriteBinCue(dir.Path(), 45, 12);
  twtest::WriteFile(dir / "Track01.cda", readerfix::CdaStub(1));
  twtest::WriteFile(dir / "Track02.cda", readerfix::CdaStub(2));
  const std::string bin = twtest::ReadFile(dir / "disc.bin");
  struct Expect {
    const char* stub;
    size_t from;
    size_t sectors;
  };
  // Offsets are in 2352-byte sectors; for Track02 the data is read from byte 45 × 2352 = 105840,
  // for 12 × 2352 = 28224 bytes.
  for (const Expect& e : {Expect{"Track01.cda", 0, 45}, Expect{"Track02.cda", 45, 12}}) {
    bool ok = false;
    const std::string message = Convert(dir / e.stub, dir / "out.wav", &ok);
    ASSERT_TRUE(ok) << e.stub << ": " << message;
    const std::string wav = twtest::ReadFile(dir / "out.wav");
    const size_t bytes = e.sectors * 2352;
    ASSERT_EQ(wav.size(), 46 + bytes) << e.stub;
    // The RIFF size is the file size less 8: 46 + bytes − 8 = bytes + 38.
    EXPECT_EQ(Le32(wav, 4), bytes + 38);
    EXPECT_EQ(Le32(wav, 24), 44100u);
    EXPECT_EQ(wav.substr(46), bin.substr(e.from * 2352, bytes)) << e.stub;
  }
}

TEST(CAnalysisCda, SheetWithAnUnquotedFileNameIsRead) {
  twtest::TempDir dir;
  readerfix::WriteBinCue(dir.Path(), 30, 10);
  std::string cue = twtest::ReadFile(dir / "disc.cue");
  // Replaces the first line, up to but not including its newline, so the sheet's other lines are
  // untouched.
  cue.replace(0, cue.find('\n'), "FILE disc.bin BINARY");
  twtest::WriteFile(dir / "disc.cue", cue);
  twtest::WriteFile(dir / "Track02.cda", readerfix::CdaStub(2));
  bool ok = false;
  const std::string message = Convert(dir / "Track02.cda", dir / "out.wav", &ok);
  ASSERT_TRUE(ok) << message;
  // Track 2 starts at sector 30 of this image.
  EXPECT_EQ(twtest::ReadFile(dir / "out.wav").substr(46), twtest::ReadFile(dir / "disc.bin").substr(30 * 2352));
}

TEST(CAnalysisCda, FailuresCarryTheirText) {
  twtest::TempDir disc;
  readerfix::WriteBinCue(disc.Path(), 20, 5);
  // The image has only two tracks, so track 7 cannot be found in it.
  twtest::WriteFile(disc / "Track07.cda", readerfix::CdaStub(7));
  twtest::TempDir elsewhere;
  twtest::WriteFile(elsewhere / "Track01.cda", readerfix::CdaStub(1));
  twtest::TempDir two_cues;
  readerfix::WriteBinCue(two_cues.Path(), 20, 5);
  // Two cue sheets sit in one folder; the stub must fail with the same text as having no image at
  // all.
  twtest::WriteFile(two_cues / "other.cue", twtest::ReadFile(two_cues / "disc.cue"));
  twtest::WriteFile(two_cues / "Track01.cda", readerfix::CdaStub(1));
  const std::string not_on_disc = "文件位置错误，cda文件必须在CD磁盘中才可进行读取！";
  // Without an image beside it the stub's own file system is asked; where
  // the test may open that device it answers no table of contents instead.
  const std::string no_toc = " 读取磁盘信息失败，无法读取CD磁盘，请检查磁盘是否损坏！";
  struct Case {
    std::string stub;
    std::string message;
    std::string or_message;
  };
  // An empty or_message means only the first text is accepted.
  for (const Case& c : {Case{disc / "Track07.cda", "读取该文件失败，如需帮助请联系客服！", ""},
                        Case{elsewhere / "Track01.cda", not_on_disc, no_toc},
                        Case{two_cues / "Track01.cda", not_on_disc, no_toc}}) {
    bool ok = true;
    // Every case writes into `elsewhere`, which is checked for an output file afterwards.
    const std::string message = Convert(c.stub, elsewhere / "out.wav", &ok);
    EXPECT_TRUE(message == c.message || (!c.or_message.empty() && message == c.or_message))
        << c.stub << ": " << message;
    EXPECT_FALSE(ok);
    EXPECT_FALSE(twtest::Exists(elsewhere / "out.wav"));
  }
}

TEST(CAnalysisCda, CancelLeavesNoFile) {
  twtest::TempDir dir;
  readerfix::WriteBinCue(dir.Path(), 45, 12);
  twtest::WriteFile(dir / "Track01.cda", readerfix::CdaStub(1));
  bool ok = true;
  Convert(dir / "Track01.cda", dir / "out.wav", &ok, true);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(twtest::Exists(dir / "out.wav"));
}

TEST(CAnalysisCda, StubThatIsNoStub) {
  twtest::TempDir dir;
  std::string bad = readerfix::CdaStub(1);
  // Bytes 8 to 11 hold the RIFF form type, "CDDA" in a real stub.
  bad.replace(8, 4, "WAVE");
  twtest::WriteFile(dir / "x.cda", bad);
  CAnalysisCda reader;
  // Opening still succeeds here; it is Check that rejects the stub, and the later conversion fails
  // with its text.
  EXPECT_EQ(reader.SetInputFile((dir / "x.cda").c_str()), 0);
  EXPECT_EQ(reader.Check(), -1);
  EXPECT_FALSE(reader.ConvertToWav((dir / "out.wav").c_str()));
  EXPECT_STREQ(reader.GetMessage(), "文件信息不正确，该文件不是CDA文件");
  CAnalysisCda missing;
  // For a file that cannot be opened, SetInputFile itself returns -1.
  EXPECT_EQ(missing.SetInputFile((dir / "none.cda").c_str()), -1);
  EXPECT_FALSE(missing.ConvertToWav((dir / "out.wav").c_str()));
  EXPECT_STREQ(missing.GetMessage(), "文件打开失败！");
}

}  // namespace
