// The GIF settings file: creation, defaults, ranges and the saved keys.
#include "app/modules/imagegif/gif/CGGifOutParam.h"

#include <gtest/gtest.h>

#include "app/core/settings/CFileIni.h"
#include "platform/base/TextCodec.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

using namespace tw::core;
using namespace tw::modules::imagegif;

namespace {

using tw::modules::imagegif::CGGifOutParam;

// Fixture whose File() is the GIF module's config.ini under the temporary root; Write stores one
// key in that file's PUBLIC section, and a failed write only returns from the helper while marking
// the test failed.
class GifSettings : public TempHome {
 protected:
  std::filesystem::path File() const { return root / "data/TWZip/module-gif/config.ini"; }
  void Write(const std::wstring& key, const std::wstring& value) {
    CFileIni ini;
    ini.SetFile(W(File()));
    ini.SetSection(L"PUBLIC");
    ASSERT_TRUE(ini.WriteString(key, value));
  }
};

// A fresh object leaves a file of just the two bytes FF FE with no keys, and its output folder is
// the home's Desktop with a trailing slash; only Save writes the keys.
TEST_F(GifSettings, FirstStartCreatesTheFileEmptyAndSaveWritesTheDefaults) {
  std::filesystem::create_directories(root / "home/Desktop");
  {
    CGGifOutParam p;
    EXPECT_EQ(twtest::ReadFile(File().string()), std::string("\xFF\xFE", 2));
    EXPECT_EQ(p.outdir, W(root / "home/Desktop") + L"/");
    ASSERT_TRUE(p.Save());
  }
  // p is already destroyed at the closing brace, so this reads what Save left on disk, and the
  // fallback -9 tells a missing key from a stored one.
  CFileIni ini;
  ini.SetFile(W(File()));
  ini.SetSection(L"PUBLIC");
  EXPECT_EQ(ini.GetInt(L"compresslevel", -9), 1);
  EXPECT_EQ(ini.GetInt(L"pixratio", -9), 50);
  EXPECT_EQ(ini.GetInt(L"outputType", -9), 0);
  EXPECT_EQ(ini.GetString(L"outdir", L""), W(root / "home/Desktop") + L"/");
}

// From the table, pixratio keeps 1 to 100 and reads as 50 for 0, 101 or text; compresslevel keeps
// 0 and 3 but reads 7 as 1; outputType keeps 1 and reads 2 and -1 as 0.
TEST_F(GifSettings, ValuesOutsideTheirRangeReadAsDefaults) {
  struct Case {
    const wchar_t* key;
    const wchar_t* value;
    int CGGifOutParam::*field;
    int expected;
  } cases[] = {
      {L"pixratio", L"100", &CGGifOutParam::pixratio, 100}, {L"pixratio", L"1", &CGGifOutParam::pixratio, 1},
      {L"pixratio", L"101", &CGGifOutParam::pixratio, 50},  {L"pixratio", L"0", &CGGifOutParam::pixratio, 50},
      {L"pixratio", L"abc", &CGGifOutParam::pixratio, 50},  {L"compresslevel", L"7", &CGGifOutParam::compresslevel, 1},
      {L"compresslevel", L"0", &CGGifOutParam::compresslevel, 0},
      {L"compresslevel", L"3", &CGGifOutParam::compresslevel, 3},
      {L"outputType", L"2", &CGGifOutParam::outputType, 0}, {L"outputType", L"1", &CGGifOutParam::outputType, 1},
      {L"outputType", L"-1", &CGGifOutParam::outputType, 0},
  };
  for (const auto& c : cases) {
    { CGGifOutParam make; }
    Write(c.key, c.value);
    CGGifOutParam p;
    EXPECT_EQ(p.*(c.field), c.expected) << tw::WideToUtf8Lossy(c.key) << "=" << tw::WideToUtf8Lossy(c.value);
    // Removing the file keeps one case's key out of the next case.
    std::filesystem::remove(File());
  }
}

TEST_F(GifSettings, AnUncreatableFolderLeavesTheDefaultsAndSaveFails) {
  // A plain file where the data folder should be.
  std::filesystem::remove_all(root / "data");
  // A regular file named data blocks the settings folder, so defaults stay and Save fails even
  // though a field was changed.
  Touch(root / "data");
  CGGifOutParam p;
  EXPECT_EQ(p.pixratio, 50);
  EXPECT_EQ(p.compresslevel, 1);
  p.pixratio = 20;
  EXPECT_FALSE(p.Save());
}

}  // namespace
