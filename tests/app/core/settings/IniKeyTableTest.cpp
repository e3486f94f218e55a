// The shared reading and writing of a settings class's key table: what a
// saved file holds byte for byte, which the module tests only read back.
#include "app/core/settings/IniKeyTable.h"

#include "platform/base/TextCodec.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

using namespace tw::core;

namespace {

struct KeyedSettings : CFileIni {
  std::wstring folder = L"/out/";
  std::int32_t level = 1;
  std::int32_t percent = 60;
};

const IniKeyRow<KeyedSettings> kKeys[] = {
    {L"level", &KeyedSettings::level, IniRange{1, 0, 2}},
    {L"folder", &KeyedSettings::folder},
    {L"percent", &KeyedSettings::percent},
};

using IniKeyTable = TempHome;

TEST_F(IniKeyTable, SaveWritesEveryRowInTableOrderAndLoadReadsItBack) {
  const auto file = root / "module" / "config.ini";
  KeyedSettings saved;
  BindSettingsFile(saved, W(file));
  EXPECT_EQ(twtest::ReadFile(file), std::string("\xFF\xFE", 2));
  saved.level = 2;
  saved.percent = -20;  // no range: stored and read as it is
  saved.folder = L"/srv/ü/";
  ASSERT_TRUE(SaveIniKeys(saved, L"S", kKeys));
  EXPECT_EQ(twtest::ReadFile(file),
            std::string("\xFF\xFE", 2) + *tw::WideToUtf16Le(L"[S]\r\nlevel=2\r\nfolder=/srv/ü/\r\npercent=-20\r\n"));

  KeyedSettings loaded;
  BindSettingsFile(loaded, W(file));
  LoadIniKeys(loaded, L"S", kKeys);
  EXPECT_EQ(loaded.level, 2);
  EXPECT_EQ(loaded.folder, L"/srv/ü/");
  EXPECT_EQ(loaded.percent, -20);
  LoadIniKeys(loaded, L"other", kKeys);  // a missing section keeps the fields
  EXPECT_EQ(loaded.level, 2);
}

}  // namespace
