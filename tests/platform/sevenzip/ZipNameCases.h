#pragma once
// Zips whose names are stored every way tools store them, and the names
// they must give. Legacy names (no UTF-8 flag, no Unicode path field) are
// read from their bytes: UTF-8 when valid, else GBK; every other name is
// taken as stored. The library decodes legacy bytes after the locale it
// first met in the process, so the same cases run in a C-locale process and
// in a UTF-8-locale one (the program's case: it runs in the user's locale).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/TextCodec.h"
#include "platform/sevenzip/ArchiveReader.h"
#include "tests/fixtures/archive/ArchiveFixtures.h"

namespace tw::sevenzip {

inline void ExpectZipNamesComeOutAsWritten() {
  using tw::testing::FileExists;
  using tw::testing::FixtureW;
  using tw::testing::ReadFile;
  using tw::testing::TempFolder;
  const struct {
    const char* fixture;
    std::vector<std::string> names;
  } cases[] = {
      {"gbk.zip", {"中文名.txt", "Müller.txt", "Привет.txt"}},
      {"gbk-windows.zip", {"资料", "资料/报告.txt", "淺水.txt"}},
      {"unicode-path.zip", {"Größe.txt"}},
      {"utf8.zip", {"Größe.txt", "Müller.txt", "Привет.txt", "中文.txt", "\U0001F600.txt"}},
      {"infozip.zip", {"Größe.txt", "Привет.txt", "中文.txt", "\U0001F600.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    ArchiveReader reader(FixtureW(c.fixture), Formats::Zip);
    std::vector<std::string> listed;
    for (const ArchiveItem& item : reader.Items()) listed.push_back(WideToUtf8Lossy(item.path));
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> expected = c.names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    TempFolder out;
    reader.Extract(out.PathW());
    for (const std::string& name : c.names) EXPECT_TRUE(FileExists(out / name)) << name;
  }
  TempFolder out;
  ArchiveReader(FixtureW("gbk.zip"), Formats::Zip).Extract(out.PathW());
  EXPECT_EQ(ReadFile(out / "中文名.txt"), "gbk name");
  ArchiveReader(FixtureW("gbk-windows.zip"), Formats::Zip).Extract(out.PathW());
  EXPECT_EQ(ReadFile(out / "资料/报告.txt"), "report");
  EXPECT_EQ(ReadFile(out / "淺水.txt"), "shallow");
}

}  // namespace tw::sevenzip
