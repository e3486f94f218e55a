/*
 * Checks CFileIni against the bytes Windows' profile functions write: UTF-16LE with a byte order
 * mark, CRLF lines and case-insensitive lookup, and UTF-8 when there is no mark. The fixture
 * writes a file's bytes first, then binds a CFileIni to it and selects PUBLIC. Later tests cover
 * typed reads, length limits, refused writes that leave the file intact, concurrent writers,
 * CheckIniRange's clamping, and the GlobalSetting singleton's defaults and saved layout.
 */
#include "app/core/settings/CFileIni.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sys/stat.h>
#include <thread>

#include "app/core/settings/CIniDocument.h"
#include "app/core/settings/CheckIniRange.h"
#include "app/core/settings/GlobalSetting.h"
#include "platform/base/TextCodec.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

using namespace tw::core;

namespace fs = std::filesystem;

namespace {

// The bytes Windows' profile functions leave in a Unicode ini file.
std::string Utf16File(const std::wstring& text) { return std::string("\xFF\xFE", 2) + *tw::WideToUtf16Le(text); }

class IniFile : public TempHome {
 protected:
  fs::path file() const { return root / "settings.ini"; }
  // The bytes are written before SetFile, which leaves an existing file alone, so the CFileIni
  // reads exactly these bytes.
  CFileIni Open(const std::string& bytes) {
    Touch(file(), bytes);
    CFileIni ini;
    ini.SetFile(W(file()));
    ini.SetSection(L"PUBLIC");
    return ini;
  }
};

// A new file gets just the two-byte mark and an existing one keeps its content. A path in a
// missing folder creates nothing: reads give their defaults and writes return false.
TEST_F(IniFile, SetFileCreatesBomOnlyFileAndNeverTouchesAnExistingOne) {
  CFileIni ini;
  ini.SetFile(W(file()));
  EXPECT_EQ(twtest::ReadFile(file()), std::string("\xFF\xFE", 2));
  Touch(file(), "other process");
  ini.SetFile(W(file()));
  EXPECT_EQ(twtest::ReadFile(file()), "other process");
  ini.SetFile(W(root / "missing/config.ini"));  // no folder: nothing made, reads give defaults
  EXPECT_FALSE(fs::exists(root / "missing"));
  ini.SetSection(L"PUBLIC");
  EXPECT_EQ(ini.GetInt(L"a", 7), 7);
  EXPECT_FALSE(ini.WriteInt(L"a", 1));
}

// Expected bytes: bools are stored as 1, negative numbers as written, a non-ASCII path as UTF-16,
// and each section's keys in the order they were first written.
TEST_F(IniFile, WritesMatchWindowsBytes) {
  CFileIni ini;
  ini.SetFile(W(file()));
  ini.SetSection(L"PUBLIC");
  EXPECT_TRUE(ini.WriteBool(L"doneOpenFile", true));
  EXPECT_TRUE(ini.WriteInt(L"doubleclickfile", -3));
  ini.SetSection(L"OTHER");
  EXPECT_TRUE(ini.WriteString(L"path", L"/home/用户/a b.zip"));
  ini.SetSection(L"public");
  EXPECT_TRUE(ini.WriteInt(L"DOUBLECLICKFILE", 0));  // found without case, replaced in place
  EXPECT_EQ(twtest::ReadFile(file()),
            Utf16File(L"[PUBLIC]\r\ndoneOpenFile=1\r\ndoubleclickfile=0\r\n[OTHER]\r\npath=/home/用户/a b.zip\r\n"));
}

// Untouched lines keep their bytes, including the spaced doneOpenFile line. Reads trim spaces,
// strip quotes, take a surrogate pair whole and ignore a line without '='. The new key goes after
// PUBLIC's last non-blank line. z=3 gets a CRLF before it because the file ended without one.
TEST_F(IniFile, ReadsWindowsFilesAndKeepsUntouchedBytes) {
  const std::wstring text =
      L"; written by hand\r\n[Other]\r\nx=1\r\n\r\n[PUBLIC]\r\n  doneOpenFile = 0 \r\nquoted=\"a b\"\r\n"
      L"emoji=\U0001F600\r\nnoValue\r\n\r\n[Last]\r\ny=2";
  CFileIni ini = Open(Utf16File(text));
  EXPECT_FALSE(ini.GetBool(L"DONEOPENFILE", true));
  EXPECT_EQ(ini.GetString(L"quoted", L"d"), L"a b");
  EXPECT_EQ(ini.GetString(L"emoji", L"d"), L"\U0001F600");
  EXPECT_EQ(ini.GetString(L"noValue", L"d"), L"d");
  EXPECT_EQ(ini.GetString(L"x", L"d"), L"d");  // other section
  EXPECT_TRUE(ini.WriteString(L"new", L"v"));
  ini.SetSection(L"Last");
  EXPECT_TRUE(ini.WriteString(L"z", L"3"));
  EXPECT_EQ(twtest::ReadFile(file()),
            Utf16File(L"; written by hand\r\n[Other]\r\nx=1\r\n\r\n[PUBLIC]\r\n  doneOpenFile = 0 \r\n"
                      L"quoted=\"a b\"\r\nemoji=\U0001F600\r\nnoValue\r\nnew=v\r\n\r\n[Last]\r\ny=2\r\nz=3\r\n"));
}

// GetInt reads leading digits: 12abc gives 12, abc gives 0, and an empty value gives the default
// 9. GetBool keeps its default for an empty value; 0x1, -4 and yes read false, and 2 reads true.
TEST_F(IniFile, TypedReadsFollowTheRuntimeConversions) {
  CFileIni ini = Open(Utf16File(L"[PUBLIC]\r\na=12abc\r\nb=abc\r\nc=\r\nd=0x1\r\ne= -4\r\nf=2\r\ng=yes\r\n"));
  EXPECT_EQ(ini.GetInt(L"a", 9), 12);
  EXPECT_EQ(ini.GetInt(L"b", 9), 0);
  EXPECT_EQ(ini.GetInt(L"c", 9), 9);
  EXPECT_EQ(ini.GetInt(L"missing", 9), 9);
  EXPECT_TRUE(ini.GetBool(L"c", true));
  EXPECT_FALSE(ini.GetBool(L"d", true));
  EXPECT_FALSE(ini.GetBool(L"e", true));
  EXPECT_TRUE(ini.GetBool(L"f", false));
  EXPECT_FALSE(ini.GetBool(L"g", true));
}

// A value of 259 characters comes back whole. A value of 260 counts as absent, so the default is
// returned.
TEST_F(IniFile, LongValuesAreRefusedNotCut) {
  CFileIni ini = Open(Utf16File(L"[PUBLIC]\r\nok=" + std::wstring(259, L'a') + L"\r\nlong=" +
                                std::wstring(260, L'b') + L"\r\n"));
  EXPECT_EQ(ini.GetString(L"ok", L"d").size(), 259u);
  EXPECT_EQ(ini.GetString(L"long", L"d"), L"d");
}

TEST_F(IniFile, BrokenInputNeverCostsTheFile) {
  // Line breaks would inject keys; broken UTF-16 cannot be rewritten faithfully.
  CFileIni ini = Open(Utf16File(L"[PUBLIC]\r\na=1\r\n"));
  // All four writes are refused: CRLF in a value, '=' in a key, an empty key, and an unpaired
  // 0xD800. The file keeps its original bytes.
  EXPECT_FALSE(ini.WriteString(L"a", L"2\r\n[EVIL]\r\nb=3"));
  EXPECT_FALSE(ini.WriteString(L"k=v", L"1"));
  EXPECT_FALSE(ini.WriteString(L"", L"1"));
  EXPECT_FALSE(ini.WriteString(L"a", std::wstring(1, static_cast<wchar_t>(0xD800))));
  EXPECT_EQ(twtest::ReadFile(file()), Utf16File(L"[PUBLIC]\r\na=1\r\n"));
  const std::string broken = std::string("\xFF\xFE", 2) + std::string("\x00\xD8", 2);
  // A file that does not decode as UTF-16 gives defaults on reads and refuses writes without
  // rewriting the file.
  CFileIni bad = Open(broken);
  EXPECT_EQ(bad.GetInt(L"a", 5), 5);
  EXPECT_FALSE(bad.WriteInt(L"a", 1));
  EXPECT_EQ(twtest::ReadFile(file()), broken);
}

TEST_F(IniFile, FilesWithoutBomStayUtf8) {
  // Without a mark the file is read and written as UTF-8, but the appended line still ends in
  // CRLF.
  CFileIni ini = Open("[PUBLIC]\nname=caf\xC3\xA9\n");
  EXPECT_EQ(ini.GetString(L"name", L""), L"café");
  EXPECT_TRUE(ini.WriteInt(L"n", 1));
  EXPECT_EQ(twtest::ReadFile(file()), "[PUBLIC]\nname=caf\xC3\xA9\nn=1\r\n");
}

// Four threads, each with its own CFileIni on the same file, write 20 keys each; all 80 keys must
// be read back.
TEST_F(IniFile, ConcurrentWritersLoseNoKey) {
  CFileIni first;
  first.SetFile(W(file()));
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([this, t] {
      CFileIni ini;
      ini.SetFile(W(file()));
      ini.SetSection(L"S");
      for (int i = 0; i < 20; ++i) ini.WriteInt(L"k" + std::to_wstring(t) + L"_" + std::to_wstring(i), i);
    });
  }
  for (auto& w : writers) w.join();
  first.SetSection(L"S");
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 20; ++i) EXPECT_EQ(first.GetInt(L"k" + std::to_wstring(t) + L"_" + std::to_wstring(i), -1), i);
}

struct Sample {
  std::int32_t quality = 0;
  std::int64_t bytes = 0;
  double ratio = 0;
  float scale = 0;
};

TEST(CheckIniRange, ClampsOutOfRangeFieldsToTheirDefault) {
  static const IniRangeRow<Sample> table[] = {
      {L"quality", &Sample::quality, 75.9, 0, 100},
      {L"bytes", &Sample::bytes, 1e12, 1, 5e12},
      {L"ratio", &Sample::ratio, 0.5, 0, 1},
      {L"scale", &Sample::scale, 1.25, 0.5, 2},
      IniRangeEnd<Sample>(),
  };
  // Traced: quality 250 is over 100 and takes 75.9 cut to 75. bytes 0 is under 1 and becomes 1e12.
  // A NaN scale fails both comparisons and is kept.
  Sample s{250, 0, 1.0, std::numeric_limits<float>::quiet_NaN()};
  CheckIniRange(table, &s);
  EXPECT_EQ(s.quality, 75);
  EXPECT_EQ(s.bytes, 1000000000000LL);
  EXPECT_EQ(s.ratio, 1.0);  // a bound stays
  EXPECT_TRUE(std::isnan(s.scale));
  s.scale = 3;
  s.quality = -1;
  CheckIniRange(table, &s);
  EXPECT_EQ(s.scale, 1.25f);
  EXPECT_EQ(s.quality, 75);
  Sample untouched{500, -5, 9, 9};
  // The end row comes first, so nothing is checked and quality keeps 500.
  static const IniRangeRow<Sample> empty[] = {IniRangeEnd<Sample>(), {L"quality", &Sample::quality, 1, 0, 1}};
  CheckIniRange(empty, &untouched);
  EXPECT_EQ(untouched.quality, 500);
}

using GlobalSettings = TempHome;

// SetFile creates config.ini with just the mark, Load yields the defaults checked below, and Save
// writes all five keys in a fixed order.
TEST_F(GlobalSettings, FirstStartDefaultsLoadAndSave) {
  fs::create_directories(root / "data/TWZip");
  GlobalSetting& g = GlobalSetting::Instance();
  g.SetFile(GlobalSettingPath());
  EXPECT_EQ(twtest::ReadFile(root / "data/TWZip/config.ini"), std::string("\xFF\xFE", 2));
  g.Load();
  EXPECT_EQ(g.doubleclickfile, 1);
  EXPECT_TRUE(g.doneOpenFile);
  EXPECT_TRUE(g.doneCreatDir);
  EXPECT_FALSE(g.haveFileRelation);
  EXPECT_TRUE(g.videoHw);
  EXPECT_EQ(g.archivePatterns.size(), 48u);
  EXPECT_EQ(g.archivePatterns.front(), L"*.zip");
  for (const wchar_t* pattern : {L"*.crx", L"*.tbz2", L"*.tzst", L"*.tlz"})
    EXPECT_NE(std::find(g.archivePatterns.begin(), g.archivePatterns.end(), pattern), g.archivePatterns.end());
  g.doneCreatDir = false;
  g.haveFileRelation = true;
  g.Save();
  EXPECT_EQ(twtest::ReadFile(root / "data/TWZip/config.ini"),
            Utf16File(L"[PUBLIC]\r\ndoneOpenFile=1\r\ndoneCreatDir=0\r\ndoubleclickfile=1\r\nhaveFileRelation=1\r\n"
                      L"videoHw=1\r\n"));
}

TEST_F(GlobalSettings, OutOfRangeDoubleClickBecomesOne) {
  fs::create_directories(root / "data/TWZip");
  // 5 and -3 fall outside the allowed values and become 1, while 0 is kept. An empty doneOpenFile
  // keeps true, and videoHw=0 reads false.
  for (const wchar_t* stored : {L"5", L"-3", L"0"}) {
    Touch(root / "data/TWZip/config.ini", Utf16File(std::wstring(L"[PUBLIC]\r\ndoubleclickfile=") + stored +
                                                    L"\r\ndoneOpenFile=\r\nvideoHw=0\r\n"));
    GlobalSetting& g = GlobalSetting::Instance();
    g.SetFile(GlobalSettingPath());
    // Instance is shared across passes, so the fields are reset before each Load to show that Load
    // sets them.
    g.doubleclickfile = 1;
    g.videoHw = true;
    g.Load();
    EXPECT_EQ(g.doubleclickfile, std::wstring(stored) == L"0" ? 0 : 1) << testing::PrintToString(std::wstring(stored));
    EXPECT_TRUE(g.doneOpenFile);
    EXPECT_FALSE(g.videoHw);
  }
}

}  // namespace
