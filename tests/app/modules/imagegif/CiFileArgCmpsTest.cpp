/*
 * Checks how CiFileArgCmps keeps image compression settings in the IMGPARAM section of
 * config_img.ini: defaults from a missing file, a full save and load, ratio_size kept as a whole
 * percent, the format key checked against the format rows, and odd raw values. The fixture plants
 * raw keys with CFileIni, and Loaded reads them back through SetFile, Load, then GetParams, each
 * time on a fresh object.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/core/files/AppFolders.h"
#include "app/modules/imagegif/CiFileArgCmps.h"
#include "tests/app/modules/imagegif/ImageModuleTestHome.h"

using namespace tw::core;
using namespace tw::modules::imagegif;

class CiFileArgCmpsTest : public ImageModuleTestHome {
 protected:
  std::wstring IniPath() const { return W(work / "config_img.ini"); }
  // Writes one key with CFileIni, as another program version might have.
  void Put(const std::wstring& key, const std::wstring& value) {
    CFileIni ini;
    ini.SetFile(IniPath());
    ini.SetSection(L"IMGPARAM");
    ASSERT_TRUE(ini.WriteString(key, value));
  }
  CiCmpsParam Loaded() {
    CiFileArgCmps file;
    file.SetFile(IniPath());
    file.Load();
    return file.GetParams();
  }
};

// Defaults: format row 28 with extension jpg, the desktop with a trailing slash, ratio_quality 30,
// ratio_size 1.0 and filesize 204800, which is 200 × 1024.
TEST_F(CiFileArgCmpsTest, MissingFileGivesTheDefaults) {
  const CiCmpsParam p = Loaded();
  const CiCmpsParam d;
  EXPECT_EQ(p.mode, d.mode);
  EXPECT_EQ(p.formatId, 28);
  EXPECT_EQ(p.formatExt, L"jpg");
  EXPECT_EQ(p.outputDir, GetDesktopDir() + L"/");
  EXPECT_EQ(p.ratio_quality, 30);
  EXPECT_DOUBLE_EQ(p.ratio_size, 1.0);
  EXPECT_EQ(p.filesize, 204800u);
}

TEST_F(CiFileArgCmpsTest, SaveAndLoadRoundTrip) {
  CiCmpsParam p;
  p.mode = 3;
  p.outputType = 1;
  p.outputDir = L"/srv/图片/out/";
  p.formatExt = L"png";
  p.fast_quality = 2;
  p.ratio_quality = 77;
  p.ratio_size = 0.29;
  p.pixel_width = 1920;
  p.pixel_height = 1080;
  p.filesize = 3000000000u;  // above the signed range: written as a negative int
  CiFileArgCmps file;
  file.SetFile(IniPath());
  file.SetParams(p);
  ASSERT_TRUE(file.Save());

  const CiCmpsParam q = Loaded();
  EXPECT_EQ(q.mode, 3);
  EXPECT_EQ(q.outputType, 1);
  EXPECT_EQ(q.outputDir, L"/srv/图片/out/");
  EXPECT_EQ(q.formatExt, L"png");
  // Only the extension was saved; the name and both ids come back from the png row, id 56.
  EXPECT_EQ(q.formatName, L"PNG");
  EXPECT_EQ(q.formatId, 56);
  EXPECT_EQ(q.format.id, 56);
  EXPECT_EQ(q.fast_quality, 2);
  EXPECT_EQ(q.ratio_quality, 77);
  EXPECT_DOUBLE_EQ(q.ratio_size, 0.29);
  EXPECT_EQ(q.pixel_width, 1920);
  EXPECT_EQ(q.pixel_height, 1080);
  // 3000000000 is above 2147483647, so it was stored as 3000000000 − 4294967296 = −1294967296 and
  // must load back as the same unsigned value.
  EXPECT_EQ(q.filesize, 3000000000u);
}

// The file holds a whole percent: a load divides by 100 and a save multiplies back. Rounding
// matters, since 0.29 × 100 in double is 28.999999999999996, which a truncating save would write
// as 28.
TEST_F(CiFileArgCmpsTest, EveryWholePercentSurvives) {
  for (int percent = 1; percent <= 100; ++percent) {
    Put(L"ratio_size", std::to_wstring(percent));
    CiFileArgCmps file;
    file.SetFile(IniPath());
    file.Load();
    EXPECT_DOUBLE_EQ(file.GetParams().ratio_size, percent / 100.0);
    ASSERT_TRUE(file.Save());
    CFileIni ini;
    ini.SetFile(IniPath());
    ini.SetSection(L"IMGPARAM");
    EXPECT_EQ(ini.GetInt(L"ratio_size", -1), percent);
  }
  // A single-precision fraction still saves as its nearest whole percent.
  CiCmpsParam p;
  // The float 35/100 is 0.3499999940..., so the product falls just under 35.
  p.ratio_size = static_cast<double>(35.0f / 100.0f);
  CiFileArgCmps file;
  file.SetFile(IniPath());
  file.SetParams(p);
  ASSERT_TRUE(file.Save());
  CFileIni ini;
  ini.SetFile(IniPath());
  ini.SetSection(L"IMGPARAM");
  EXPECT_EQ(ini.GetInt(L"ratio_size", -1), 35);
}

// Rows not kept fall back to 28, the jpg default: upper-case PNG, though lower-case png maps to
// 56, and also gif, arw and unknown text.
TEST_F(CiFileArgCmpsTest, FormatMustBeAWritableLowerCaseRow) {
  const std::pair<const wchar_t*, int> cases[] = {
      {L"PNG", 28}, {L"gif", 28}, {L"arw", 28}, {L"nonsense", 28}, {L"webp", 80}, {L"bmp", 5}, {L"tiff", 75}};
  for (const auto& [text, id] : cases) {
    Put(L"format", text);
    const CiCmpsParam p = Loaded();
    EXPECT_EQ(p.formatId, id) << text;
    EXPECT_EQ(p.format.id, id) << text;
    EXPECT_EQ(p.format.writable, 1) << text;
  }
}

TEST_F(CiFileArgCmpsTest, OddValuesAreReadAsTheyStand) {
  Put(L"filesize", L"5000000000");
  Put(L"mode", L"abc");
  Put(L"pixel_width", L"-5");
  Put(L"ratio_quality", L"");
  const CiCmpsParam p = Loaded();
  // Only the low 32 bits remain: 5000000000 − 4294967296 = 705032704. Non-numeric mode reads as 0,
  // a negative width stays, and an empty quality gives 30.
  EXPECT_EQ(p.filesize, static_cast<std::uint32_t>(5000000000ull & 0xFFFFFFFFull));
  EXPECT_EQ(p.mode, 0);
  EXPECT_EQ(p.pixel_width, -5);
  EXPECT_EQ(p.ratio_quality, 30);
}

TEST_F(CiFileArgCmpsTest, SaveWithoutAFileWritesNothing) {
  CiFileArgCmps file;
  EXPECT_FALSE(file.Save());
}

TEST_F(CiFileArgCmpsTest, DefaultPathIsInTheImageModuleFolder) {
  EXPECT_EQ(CiFileArgCmps::DefaultPath(), GetDataDir() + L"module-image/config_img.ini");
}
