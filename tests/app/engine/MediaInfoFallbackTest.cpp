/*
 * Checks the MediaInfo-based fallback probe in two parts: parsing of duration texts, and duration
 * and bit-rate queries on generated fixtures and on a missing path, which gives zero. The queries
 * take wide-character paths, so each UTF-8 fixture path goes through Utf8ToWString first. One test
 * also confirms that a non-ASCII file name resolves while the process stays in the "C" locale, and
 * that the query leaves LC_CTYPE unchanged.
 */
#include "app/engine/probe/MediaInfoFallback.h"

#include "app/engine/MediaText.h"
#include "MediaFixtures.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>

using namespace tw::engine;

namespace {

TEST(MediaInfoFallback, ParsesDurationTexts) {
  struct Case {
    const wchar_t* text;
    double seconds;
  };
  // Hours, minutes and seconds add up, so 1×3600 + 2×60 + 3.5 = 3723.5; empty or non-numeric text
  // gives 0.
  const Case cases[] = {
      {L"00:00:02.000", 2.0}, {L"01:02:03.500", 3723.5}, {L"1:30", 3630.0},
      {L"42.25", 42.25},      {L"", 0.0},                {L"Unable to load", 0.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseMediaInfoDuration(c.text), c.seconds);
}

TEST(MediaInfoFallback, AsksTheLibraryAboutAFile) {
  const std::string swf = fixtures::Path("clip.swf");
  ASSERT_FALSE(swf.empty());
  EXPECT_NEAR(GetDurationByMediaInfo(Utf8ToWString(swf)), 2.0, 0.01);
  EXPECT_EQ(GetDurationByMediaInfo(L"/no/such/file.swf"), 0.0);
  EXPECT_EQ(GetVideoBitRateByMediaInfo(L"/no/such/file.swf"), 0);
  const std::string mp4 = fixtures::Path("clip.mp4");
  EXPECT_GT(GetAudioBitRateByMediaInfo(Utf8ToWString(mp4)), 50.0);
}

TEST(MediaInfoFallback, NonAsciiNamesWorkInTheCLocale) {
  // A process without the toolkit stays in the "C" locale.
  ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
  const std::string swf = fixtures::Path("clip.swf");
  ASSERT_FALSE(swf.empty());
  const std::string named = fixtures::NewFolder() + "/视频.swf";
  std::filesystem::copy_file(swf, named);
  EXPECT_NEAR(GetDurationByMediaInfo(Utf8ToWString(named)), 2.0, 0.01);
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");  // left as it was
}

TEST(MediaInfoFallback, BitRatesComeFromTheLibrary) {
  const std::string mp4 = fixtures::Path("clip.mp4");
  ASSERT_FALSE(mp4.empty());
  const int32_t video = GetVideoBitRateByMediaInfo(Utf8ToWString(mp4));
  EXPECT_GT(video, 10);
  EXPECT_LT(video, 100000);
  const double audio = GetAudioBitRateByMediaInfo(Utf8ToWString(mp4));
  EXPECT_NEAR(audio, 128.0, 20.0);  // made at 128 kbit/s
}

}  // namespace
