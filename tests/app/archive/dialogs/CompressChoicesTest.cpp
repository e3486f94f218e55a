// The compress dialog's rules without a window: formats per source list and
// volume sizes from every kind of split value.
#include "app/archive/dialogs/CompressChoices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/base/TextCodec.h"
#include "tests/app/archive/ArchiveTestEnvironment.h"

namespace {

namespace cc = tw::archive::compress_choices;
namespace fs = std::filesystem;

TEST(CompressChoices, OneFileOffersSevenFormatsSeveralOrAFolderFour) {
  tw::testing::TempFolder work;
  std::ofstream(work / "a.txt") << "x";
  fs::create_directories(work / "dir");
  const std::wstring file = tw::Utf8ToWideLossy(work / "a.txt");
  const std::wstring folder = tw::Utf8ToWideLossy(work / "dir");
  const std::vector<int> all{0, 1, 2, 3, 4, 5, 6};
  const std::vector<int> some{0, 1, 2, 6};
  EXPECT_EQ(cc::FormatsFor({file}), all);
  EXPECT_EQ(cc::FormatsFor({folder}), some);
  EXPECT_EQ(cc::FormatsFor({file, file}), some);
  // A file that is gone by now is no folder: it keeps the single-file list.
  EXPECT_EQ(cc::FormatsFor({tw::Utf8ToWideLossy(work / "gone")}), all);
  const wchar_t* labels[] = {L"zip", L"7z", L"tar", L"gz", L"bz2", L"xz", L"wim"};
  for (int f = 0; f < 7; ++f) EXPECT_EQ(cc::FormatLabel(f), labels[f]);
}

TEST(CompressChoices, VolumeSizes) {
  struct Case {
    int split;
    const wchar_t* text;
    int unit;
    std::int64_t bytes;
    bool accepted;
  };
  const Case cases[] = {
      {0, L"", 1, -1, true},                        // no split
      {2, L"", 1, 524288, true},                    // 512KB
      {3, L"", 1, 1048576, true},                   // 1MB
      {7, L"", 1, 734003200, true},                 // 700MB
      {8, L"", 1, 4702989189, true},                // 4.38GB, truncated
      {9, L"", 1, 8546984919, true},                // 7.96GB, truncated
      {1, L"5", 3, 5368709120, true},               // custom 5 GB
      {1, L"63", 1, 64512, false},                  // 63 KB
      {1, L"64", 1, 65536, true},                   // 64 KB
      {1, L"65535", 0, 65535, false},               // bytes
      {1, L"", 1, 0, false},                        // empty custom value
      {1, L"0", 2, 0, false},
      {1, L"-1", 0, 0, false},                      // never "no split"
      {1, L"12abc", 2, 0, false},                   // text is no size
      {1, L" 64", 1, 0, false},
      {1, L"\uFF16\uFF14", 1, 0, false},            // full-width digits
      {1, L"99999999999999999999", 3, 2147483647LL * 1073741824LL, true},  // clamped, no overflow
      {1, L"64", 7, 0, false},                      // unknown unit
      {10, L"64", 1, -1, true},                     // unknown split data
      {-1, L"64", 1, -1, true},
  };
  for (const Case& c : cases) {
    const std::int64_t bytes = cc::VolumeSize(c.split, c.text, c.unit);
    EXPECT_EQ(bytes, c.bytes) << c.split << " " << tw::WideToUtf8Lossy(c.text) << " " << c.unit;
    EXPECT_EQ(cc::VolumeSizeAccepted(bytes), c.accepted) << tw::WideToUtf8Lossy(c.text);
  }
}

TEST(CompressChoices, SplitValueFilter) {
  EXPECT_EQ(cc::FilterSplitValue(L"12.5"), L"12");
  EXPECT_EQ(cc::FilterSplitValue(L".5"), L"");
  EXPECT_EQ(cc::FilterSplitValue(L"1.2.3"), L"1");
  EXPECT_EQ(cc::FilterSplitValue(L"0"), L"");
  EXPECT_EQ(cc::FilterSplitValue(L"00"), L"00");
  EXPECT_EQ(cc::FilterSplitValue(L"10"), L"10");
}

}  // namespace
