/*
 * Tests how CaFileArgConvert loads and saves conversion settings in an INI file under the test's
 * own home. It covers defaults for an empty file, values kept as stored, the format row chosen by
 * id alone, a save and load round trip, and quality numbers written and read in the C locale. The
 * fixture writes and reads the file as ASCII widened to UTF-16LE behind a byte-order mark.
 */
#include <gtest/gtest.h>

#include "app/modules/audiovideo/audio/data/CaFileArgConvert.h"
#include "tests/support/CommaDecimalLocale.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

using namespace tw::modules::audiovideo;

namespace {

class CaFileArgConvertTest : public TempHome {
 protected:
  std::wstring Path() const { return W(root / "convert_params.ini"); }
  // The file as the settings engine reads it: UTF-16LE behind FF FE.
  void WriteIni(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    // Appending a zero byte after each character is UTF-16LE only for ASCII input.
    for (char c : ascii) bytes += std::string{c, '\0'};
    twtest::WriteFile((root / "convert_params.ini").string(), bytes);
  }
  std::string ReadIniAscii() {
    const std::string bytes = twtest::ReadFile((root / "convert_params.ini").string());
    std::string text;
    // Skips the two-byte mark and keeps the low byte of each unit, so non-ASCII text such as the
    // saved folder comes out garbled. Checks therefore search only for ASCII parts.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) text += bytes[i];
    return text;
  }
  CaConvertParams Load() {
    CaFileArgConvert file;
    file.SetFile(Path());
    file.Load();
    return file.GetParams();
  }
};

TEST_F(CaFileArgConvertTest, AnEmptyFileLoadsTheDefaults) {
  // Creates the Desktop folder under the test home, where the default output folder is expected
  // with a trailing slash.
  std::filesystem::create_directories(root / "home" / "Desktop");
  const CaConvertParams p = Load();
  EXPECT_EQ(p.format.id, kCaFormatMp3);
  EXPECT_EQ(p.format.displayName, L"MP3");
  EXPECT_EQ(p.dir, W(root / "home" / "Desktop") + L"/");
  EXPECT_EQ(p.outputType, 0);
  EXPECT_EQ(p.type, 0);
  EXPECT_EQ(p.shutdown, 0);
  EXPECT_EQ(p.quality_audio, 256.0);
  EXPECT_EQ(p.type_compress_level, 0);
  EXPECT_EQ(p.type_compress_size, 8);
}

TEST_F(CaFileArgConvertTest, OnlyTheIdChoosesTheRowAndValuesAreKeptAsStored) {
  struct Case {
    const char* format;
    int id;
  } cases[] = {{"0", kCaFormatMp3}, {"67", kCaFormatKeepSource}, {"99", kCaFormatNone}, {"3", kCaFormatFlac}};
  for (const Case& c : cases) {
    WriteIni(std::string("[COMPRESS]\r\nformat=") + c.format +
             "\r\ndescribe=WAV\r\n[OUT]\r\ntype=3\r\ntype_compress_level=7\r\ntype_compress_size=12\r\n"
             "quality_audio=128.5\r\noutputType=1\r\ndir=/out/\r\n");
    const CaConvertParams p = Load();
    EXPECT_EQ(p.format.id, c.id) << c.format;
    EXPECT_EQ(p.type, 3);
    EXPECT_EQ(p.type_compress_level, 7);
    EXPECT_EQ(p.type_compress_size, 12);
    EXPECT_EQ(p.quality_audio, 128.5);
    EXPECT_EQ(p.outputType, 1);
    EXPECT_EQ(p.dir, L"/out/");
  }
  // A quality that does not parse loads as 0.0.
  WriteIni("[OUT]\r\nquality_audio=abc\r\n");
  EXPECT_EQ(Load().quality_audio, 0.0);
}

TEST_F(CaFileArgConvertTest, SavedValuesComeBackAndTheTextsFollowTheRow) {
  CaFileArgConvert file;
  // Without a file set, Save returns 0; once SetFile is called it returns 1.
  EXPECT_EQ(file.Save(), 0);
  file.SetFile(Path());
  CaConvertParams p;
  p.format = CaFormatInfo::FromId(kCaFormatKeepSource);
  p.dir = L"/音乐/out/";
  p.outputType = 1;
  p.type = 1;
  p.shutdown = 1;
  p.quality_audio = 128.5;
  p.type_compress_level = 2;
  p.type_compress_size = 3;
  file.SetParams(p);
  EXPECT_EQ(file.Save(), 1);
  const std::string text = ReadIniAscii();
  // The keep-source row writes empty describe and format_name texts.
  EXPECT_NE(text.find("format=67\r\ndescribe=\r\nformat_name=\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("quality_audio=128.500000"), std::string::npos) << text;
  const CaConvertParams back = Load();
  EXPECT_EQ(back.format.id, kCaFormatKeepSource);
  EXPECT_EQ(back.dir, p.dir);
  EXPECT_EQ(back.outputType, 1);
  EXPECT_EQ(back.type, 1);
  EXPECT_EQ(back.shutdown, 1);
  EXPECT_EQ(back.quality_audio, 128.5);
  EXPECT_EQ(back.type_compress_level, 2);
  EXPECT_EQ(back.type_compress_size, 3);
}

// A user locale with a decimal comma changes neither the written text nor
// its reading, so the file stays the same on every machine.
TEST_F(CaFileArgConvertTest, QualityIsWrittenAndReadInTheCLocale) {
  twtest::CommaDecimalLocale comma;
  ASSERT_TRUE(comma.Active()) << "no comma-decimal locale could be made";
  CaFileArgConvert file;
  file.SetFile(Path());
  CaConvertParams p;
  p.quality_audio = 256.0;
  file.SetParams(p);
  file.Save();
  EXPECT_NE(ReadIniAscii().find("quality_audio=256.000000\r\n"), std::string::npos) << ReadIniAscii();
  WriteIni("[OUT]\r\nquality_audio=128.5\r\n");
  EXPECT_EQ(Load().quality_audio, 128.5);
  EXPECT_EQ(FormatQualityText(0.5), L"0.500000");
  // Parsing skips leading spaces and stops at the first character that is not part of the number.
  EXPECT_EQ(ParseQualityText(L"  -12.25abc"), -12.25);
}

}  // namespace
