// The video settings file: creation of its folder, defaults, ranges, the
// unlimited percent and the saved keys.
#include "app/modules/audiovideo/video/CVVideoOutParam.h"

#include <gtest/gtest.h>

#include "app/core/settings/CFileIni.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

using namespace tw::core;
using namespace tw::modules::audiovideo;

namespace {

using tw::modules::audiovideo::CVVideoOutParam;

// Settings tests on the module's config.ini under the temporary root; Write puts one raw key into
// the PUBLIC section as a user's edit would, without going through CVVideoOutParam.
class VideoSettings : public TempHome {
 protected:
  // The tests only pass if CVVideoOutParam reads and writes this same path.
  std::filesystem::path File() const { return root / "data/TWZip/module-video/config.ini"; }
  void Write(const std::wstring& key, const std::wstring& value) {
    CFileIni ini;
    ini.SetFile(W(File()));
    ini.SetSection(L"PUBLIC");
    // ASSERT_TRUE here leaves only Write itself; the calling test goes on after the fatal failure
    // is recorded.
    ASSERT_TRUE(ini.WriteString(key, value));
  }
};

// The Desktop folder is made first because the default output folder is the home's Desktop.
TEST_F(VideoSettings, AnEmptyFileGivesTheDefaultsAndSaveWritesThem) {
  std::filesystem::create_directories(root / "home/Desktop");
  {
    CVVideoOutParam p;
    p.Load();
    // Load on a missing file creates it holding just these two bytes and no keys.
    EXPECT_EQ(twtest::ReadFile(File().string()), std::string("\xFF\xFE", 2));
    // The default folder gets a trailing "/", unlike a stored folder, which is read back as
    // written.
    EXPECT_EQ(p.outdir, W(root / "home/Desktop") + L"/");
    EXPECT_EQ(p.outputType, 0);
    EXPECT_EQ(p.compresslevel, 1);
    EXPECT_EQ(p.compresspercent, 60);
    ASSERT_TRUE(p.Save());
  }
  // Read with a separate CFileIni after p is gone, so the check sees what reached the disk; the -9
  // defaults tell a missing key from a stored 0.
  CFileIni ini;
  ini.SetFile(W(File()));
  ini.SetSection(L"PUBLIC");
  EXPECT_EQ(ini.GetString(L"outdir", L""), W(root / "home/Desktop") + L"/");
  EXPECT_EQ(ini.GetInt(L"outputType", -9), 0);
  EXPECT_EQ(ini.GetInt(L"compresslevel", -9), 1);
  EXPECT_EQ(ini.GetInt(L"compresspercent", -9), 60);
}

TEST_F(VideoSettings, EveryMissingFolderLevelIsCreated) {
  // The data folder itself does not exist yet: one level of mkdir would fail
  // and the settings could never be saved.
  ::setenv("XDG_DATA_HOME", (root / "fresh/nested/data").c_str(), 1);
  // The nested folders under the new data home do not exist; Save must create every level.
  const auto file = root / "fresh/nested/data/TWZip/module-video/config.ini";
  {
    CVVideoOutParam p;
    p.Load();
    p.compresspercent = 35;
    EXPECT_TRUE(p.Save());
  }
  ASSERT_TRUE(std::filesystem::exists(file));
  // A second object reads 35 back, so the value came from the file and not from p.
  CVVideoOutParam again;
  again.Load();
  EXPECT_EQ(again.compresspercent, 35);
}

// outputType outside 0..1 and compresslevel outside 0..2 fall back to their defaults 0 and 1,
// while compresspercent keeps any integer, negative or over 100; "45abc" keeps its leading digits
// as 45.
TEST_F(VideoSettings, RangesApplyToLocationAndModeButNotToThePercent) {
  struct Case {
    const wchar_t* key;
    const wchar_t* value;
    // A pointer to member lets one loop check a different field per case.
    int CVVideoOutParam::*field;
    int expected;
  } cases[] = {
      {L"outputType", L"1", &CVVideoOutParam::outputType, 1},
      {L"outputType", L"2", &CVVideoOutParam::outputType, 0},
      {L"outputType", L"-1", &CVVideoOutParam::outputType, 0},
      {L"compresslevel", L"2", &CVVideoOutParam::compresslevel, 2},
      {L"compresslevel", L"3", &CVVideoOutParam::compresslevel, 1},
      {L"compresslevel", L"-1", &CVVideoOutParam::compresslevel, 1},
      {L"compresspercent", L"150", &CVVideoOutParam::compresspercent, 150},
      {L"compresspercent", L"0", &CVVideoOutParam::compresspercent, 0},
      {L"compresspercent", L"-20", &CVVideoOutParam::compresspercent, -20},
      {L"compresspercent", L"45abc", &CVVideoOutParam::compresspercent, 45},
  };
  for (const auto& c : cases) {
    { CVVideoOutParam make; }
    // Only this case's key is written, so every other key stays missing.
    Write(c.key, c.value);
    CVVideoOutParam p;
    p.Load();
    EXPECT_EQ(p.*(c.field), c.expected) << tw::WideToUtf8Lossy(c.key) << "=" << tw::WideToUtf8Lossy(c.value);
    // Removing the file makes the next case start without this key.
    std::filesystem::remove(File());
  }
}

// A stored folder without a trailing separator comes back unchanged, and the edge values 0 and 150
// survive a save and load.
TEST_F(VideoSettings, RoundTripKeepsAFolderWithoutTrailingSeparator) {
  {
    CVVideoOutParam p;
    p.Load();
    p.outdir = W(root / "out");
    p.outputType = 1;
    p.compresslevel = 0;
    p.compresspercent = 150;
    ASSERT_TRUE(p.Save());
  }
  CVVideoOutParam p;
  p.Load();
  EXPECT_EQ(p.outdir, W(root / "out"));
  EXPECT_EQ(p.outputType, 1);
  EXPECT_EQ(p.compresslevel, 0);
  EXPECT_EQ(p.compresspercent, 150);
}

}  // namespace
