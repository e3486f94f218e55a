/*
 * Checks the media type helpers against their tables. It covers the video extension list's size,
 * ends and one repeated entry, and the per-type path tests, which go by the final extension and
 * ignore letter case. It also covers the video open-file filters, where the first row joins every
 * pattern and names itself after them.
 */
#include "app/ui/pages/MediaTypes.h"

#include <gtest/gtest.h>

using namespace tw::ui;

namespace {

TEST(MediaTypesTest, VideoExtensionsFollowTheTable) {
  const auto extensions = ListVideoExtensions();
  ASSERT_EQ(30u, extensions.size());
  EXPECT_EQ(L"mp4", extensions.front());
  EXPECT_EQ(L"m4b", extensions.back());
  // m4v appears twice in the list, so the size counts entries rather than distinct extensions.
  EXPECT_EQ(2, std::count(extensions.begin(), extensions.end(), L"m4v"));
}

TEST(MediaTypesTest, TypeTestsLookAtTheLastExtensionOnly) {
  struct Case {
    const wchar_t* path;
    bool (*test)(const std::wstring&);
    bool expected;
  };
  const Case cases[] = {
      {L"/v/a.M4B", IsSupportedVideoFile, true},   {L"/v/a.mpeg", IsSupportedVideoFile, true},
      {L"/v/a.mp4.txt", IsSupportedVideoFile, false}, {L"/v/mp4", IsSupportedVideoFile, false},
      {L"/v.mp4/a", IsSupportedVideoFile, false},  {L"/v/a.", IsSupportedVideoFile, false},
      {L"/d/a.DOCX", IsWordFile, true},            {L"/d/a.doc", IsWordFile, false},
      {L"/d/a.docm", IsWordFile, false},           {L"/d/a.xlsx", IsExcelFile, true},
      {L"/d/a.PPTX", IsPowerPointFile, true},      {L"/d/a.Pdf", IsPdfFile, true},
      {L"/d/.gif", IsGifFile, true},               {L"/d/a.gif.png", IsGifFile, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.test(c.path)) << c.path;
}

TEST(MediaTypesTest, TheFirstFilterJoinsEveryRow) {
  const auto& filters = GetVideoFileFilters();
  ASSERT_EQ(24u, filters.size());
  // rfind from position 0 succeeds only at 0, so this checks that patterns starts with the prefix.
  EXPECT_EQ(0u, filters[0].patterns.rfind(L"*.mp4;*.avi;*.mkv;", 0));
  const std::wstring tail = L";*.m4v;*.m4b";
  ASSERT_GE(filters[0].patterns.size(), tail.size());
  EXPECT_EQ(tail, filters[0].patterns.substr(filters[0].patterns.size() - tail.size()));
  // The first row's name embeds its whole pattern string.
  EXPECT_EQ(L"All Supported Formats File (" + filters[0].patterns + L")", filters[0].name);
  EXPECT_EQ(L"*.m2ts;*.m2t;*.mts;*.ts", filters[17].patterns);
  EXPECT_EQ(L"raw MPEG-2 video File (*.m2v)", filters[22].name);
}

}  // namespace
