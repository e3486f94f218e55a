// The Office and PDF settings files: defaults, ranges, sections kept apart,
// and a round trip through the file.
#include <gtest/gtest.h>

#include "app/core/settings/CFileIni.h"
#include "app/modules/documents/settings/COfficeOutParam.h"
#include "app/modules/documents/settings/CPDFOutParam.h"
#include "platform/base/TextCodec.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

using namespace tw::core;
using namespace tw::modules::documents;

namespace {

class DocSettings : public TempHome {
 protected:
  std::filesystem::path OfficeFile() const { return root / "data/TWZip/module-office/config.ini"; }
  std::filesystem::path PdfFile() const { return root / "data/TWZip/module-pdf/config.ini"; }
  // Creates the module folder first so the raw write has a place to land. A failed write is a
  // fatal failure, which in a void helper returns only from the helper, so the test goes on.
  void Write(const std::filesystem::path& file, const wchar_t* section, const std::wstring& key,
             const std::wstring& value) {
    std::filesystem::create_directories(file.parent_path());
    CFileIni ini;
    ini.SetFile(W(file));
    ini.SetSection(section);
    ASSERT_TRUE(ini.WriteString(key, value));
  }
  // An absent key gives the sentinel <missing>, so a test can tell an unwritten key from any value
  // the classes could store.
  std::wstring Read(const std::filesystem::path& file, const wchar_t* section, const wchar_t* key) {
    CFileIni ini;
    ini.SetFile(W(file));
    ini.SetSection(section);
    return ini.GetString(key, L"<missing>");
  }
};

// Only Desktop exists, and the expected output folder is its path plus a trailing slash. PDF
// settings load in the constructor, while each Office kind needs Load, and all three kinds share
// the same numeric defaults.
TEST_F(DocSettings, FreshFolderGivesDefaultsForEverySection) {
  std::filesystem::create_directories(root / "home/Desktop");
  const std::wstring desktop = W(root / "home/Desktop") + L"/";
  CPDFOutParam pdf;
  // Construction alone is expected to leave only the two-byte UTF-16LE byte-order mark in the PDF
  // file, with no keys.
  EXPECT_EQ(twtest::ReadFile(PdfFile().string()), std::string("\xFF\xFE", 2));
  EXPECT_EQ(pdf.outputdir, desktop);
  EXPECT_EQ(pdf.model, 0);
  EXPECT_EQ(pdf.level, 1);
  EXPECT_EQ(pdf.ratio, 50);
  EXPECT_EQ(pdf.outputType, 0);
  for (int kind : {kOfficeWord, kOfficeExcel, kOfficePowerPoint}) {
    COfficeOutParam office;
    office.Load(kind);
    EXPECT_EQ(office.type, kind);
    EXPECT_EQ(office.outputdir, desktop);
    EXPECT_EQ(office.model, 0);
    EXPECT_EQ(office.level, 1);
    EXPECT_EQ(office.ratio, 50);
    EXPECT_EQ(office.outputType, 0);
  }
}

TEST_F(DocSettings, PdfSettingsRoundTripThroughTheFile) {
  {
    CPDFOutParam p;
    p.model = 1;
    p.level = 2;
    p.ratio = 70;
    p.outputType = 1;
    p.outputdir = L"/srv/out/";
    // The save sits inside a block so the writer is gone before a fresh object reads the file back
    // in its constructor; the raw key shows the value is stored as decimal text.
    ASSERT_TRUE(p.Save());
  }
  EXPECT_EQ(Read(PdfFile(), L"PDF", L"ratio"), L"70");
  CPDFOutParam back;
  EXPECT_EQ(back.model, 1);
  EXPECT_EQ(back.level, 2);
  EXPECT_EQ(back.ratio, 70);
  EXPECT_EQ(back.outputType, 1);
  EXPECT_EQ(back.outputdir, L"/srv/out/");
}

// Unlike COfficeOutParam, whose destructor saves, a PDF object dropped without Save must leave the
// ratio key unwritten.
TEST_F(DocSettings, PdfDestructorDoesNotSave) {
  {
    CPDFOutParam p;
    p.ratio = 20;
  }
  EXPECT_EQ(Read(PdfFile(), L"PDF", L"ratio"), L"<missing>");
}

// Each raw value goes into both the PDF section and the Office EXCEL section, and the CDocOutParam
// member pointer checks the same field on both objects. Ratio 150, 0 or abc fall back to 50 while
// 1 and 100 stay; level 7 falls back to 1 while 0 and 2 stay.
TEST_F(DocSettings, ValuesOutsideTheirRangeReadAsDefaults) {
  struct Case {
    const wchar_t* key;
    const wchar_t* value;
    std::int32_t CDocOutParam::*field;
    int expected;
  } const cases[] = {
      {L"ratio", L"150", &CDocOutParam::ratio, 50},    {L"ratio", L"0", &CDocOutParam::ratio, 50},
      {L"ratio", L"abc", &CDocOutParam::ratio, 50},    {L"ratio", L"100", &CDocOutParam::ratio, 100},
      {L"ratio", L"1", &CDocOutParam::ratio, 1},       {L"level", L"7", &CDocOutParam::level, 1},
      {L"level", L"2", &CDocOutParam::level, 2},       {L"level", L"0", &CDocOutParam::level, 0},
      {L"model", L"-1", &CDocOutParam::model, 0},      {L"model", L"1", &CDocOutParam::model, 1},
      {L"outputType", L"2", &CDocOutParam::outputType, 0},
      {L"outputType", L"1", &CDocOutParam::outputType, 1},
  };
  for (const auto& c : cases) {
    Write(PdfFile(), L"PDF", c.key, c.value);
    Write(OfficeFile(), L"EXCEL", c.key, c.value);
    CPDFOutParam pdf;
    COfficeOutParam office;
    office.Load(kOfficeExcel);
    const std::string what = tw::WideToUtf8Lossy(c.key) + "=" + tw::WideToUtf8Lossy(c.value);
    EXPECT_EQ(pdf.*(c.field), c.expected) << what;
    EXPECT_EQ(office.*(c.field), c.expected) << what;
    // Both files go after each case so the next case starts with every other key at its default.
    std::filesystem::remove(PdfFile());
    std::filesystem::remove(OfficeFile());
  }
}

// WORD and POWERPOINT are seeded raw. The EXCEL object's destructor must write only its own
// section, so WORD's model stays unwritten and a later WORD load reads model 0.
TEST_F(DocSettings, SavingOneKindLeavesTheOtherSectionsAlone) {
  Write(OfficeFile(), L"WORD", L"ratio", L"30");
  Write(OfficeFile(), L"POWERPOINT", L"ratio", L"90");
  {
    COfficeOutParam excel;
    excel.Load(kOfficeExcel);
    excel.ratio = 60;
    excel.model = 1;
  }  // the destructor saves under the loaded kind
  EXPECT_EQ(Read(OfficeFile(), L"EXCEL", L"ratio"), L"60");
  EXPECT_EQ(Read(OfficeFile(), L"EXCEL", L"model"), L"1");
  EXPECT_EQ(Read(OfficeFile(), L"WORD", L"ratio"), L"30");
  EXPECT_EQ(Read(OfficeFile(), L"WORD", L"model"), L"<missing>");
  EXPECT_EQ(Read(OfficeFile(), L"POWERPOINT", L"ratio"), L"90");

  COfficeOutParam word;
  word.Load(kOfficeWord);
  EXPECT_EQ(word.ratio, 30);
  EXPECT_EQ(word.model, 0);
}

TEST_F(DocSettings, SaveWithKindZeroKeepsTheStoredKindAndNeverLoadedWritesNothing) {
  {
    COfficeOutParam never;
    never.ratio = 10;
    EXPECT_FALSE(never.Save(0));
  }
  // The block's end also ran the destructor, yet the file still holds only the byte-order mark:
  // neither Save(0) nor destroying a never-loaded object wrote a key.
  EXPECT_EQ(twtest::ReadFile(OfficeFile().string()), std::string("\xFF\xFE", 2));

  COfficeOutParam p;
  p.Load(kOfficePowerPoint);
  p.level = 0;
  // Zero means reuse the kind given to Load, so the value lands under POWERPOINT and type stays
  // unchanged.
  ASSERT_TRUE(p.Save(0));
  EXPECT_EQ(p.type, kOfficePowerPoint);
  EXPECT_EQ(Read(OfficeFile(), L"POWERPOINT", L"level"), L"0");
  p.level = 2;
  ASSERT_TRUE(p.Save(kOfficeWord));  // another kind given: that kind's section
  EXPECT_EQ(p.type, kOfficeWord);
  EXPECT_EQ(Read(OfficeFile(), L"WORD", L"level"), L"2");
  EXPECT_EQ(Read(OfficeFile(), L"POWERPOINT", L"level"), L"0");
}

TEST_F(DocSettings, AnUncreatableFolderLeavesTheDefaultsAndSaveFails) {
  std::filesystem::remove_all(root / "data");
  // A plain file where the data folder should be makes the module folders impossible to create, so
  // both classes keep their defaults and each Save reports false.
  Touch(root / "data");
  CPDFOutParam p;
  EXPECT_EQ(p.ratio, 50);
  EXPECT_FALSE(p.Save());
  COfficeOutParam o;
  o.Load(kOfficeWord);
  EXPECT_EQ(o.level, 1);
  EXPECT_FALSE(o.Save());
}

}  // namespace
