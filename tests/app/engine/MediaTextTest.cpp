/*
 * Covers the text and file helpers: extensions taken from the last path component in narrow and
 * wide form, splitting on a separator, file sizes, and UTF-8, wide and legacy-encoded conversions.
 */
#include "app/engine/MediaText.h"

#include "MediaFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

using namespace tw::engine;

namespace {

TEST(MediaText, ExtensionOfTheLastComponent) {
  struct Case {
    const char* path;
    const char* ext;
  };
  // Only the part after the final dot of the last component counts. A dot in a folder name gives
  // nothing, a leading dot still yields the rest, and a trailing dot yields an empty extension.
  const Case cases[] = {
      {"/music/song.MP3", "MP3"}, {"/a.b/file", ""}, {"/a/file.tar.gz", "gz"},
      {"noext", ""},              {"/a/.hidden", "hidden"}, {"/a/dot.", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetExtensionA(c.path), c.ext) << c.path;
    EXPECT_EQ(GetExtensionW(Utf8ToWString(c.path)), Utf8ToWString(c.ext)) << c.path;
  }
}

TEST(MediaText, SplitKeepsEmptyPieces) {
  using V = std::vector<std::wstring>;
  // An empty separator gives no pieces at all, not the whole string.
  EXPECT_EQ(SplitWString(L"a,b", L""), V{});
  EXPECT_EQ(SplitWString(L"abc", L","), V{L"abc"});
  EXPECT_EQ(SplitWString(L",a,,b,", L","), (V{L"", L"a", L"", L"b", L""}));
  EXPECT_EQ(SplitWString(L"mov,mp4", L","), (V{L"mov", L"mp4"}));
}

TEST(MediaText, FileSize) {
  const std::string dir = fixtures::NewFolder();
  std::ofstream(dir + "/five.bin", std::ios::binary) << "12345";
  EXPECT_EQ(GetFileSize64(Utf8ToWString(dir + "/five.bin")), 5);
  EXPECT_EQ(GetFileSize64(Utf8ToWString(dir + "/missing.bin")), 0);
  // A FIFO has no size, and asking must not wait for a writer.
  ASSERT_EQ(mkfifo((dir + "/pipe.mp4").c_str(), 0600), 0);
  EXPECT_EQ(GetFileSize64(Utf8ToWString(dir + "/pipe.mp4")), 0);
}

TEST(MediaText, Conversions) {
  EXPECT_EQ(Utf8ToWString("中文"), L"中文");
  EXPECT_EQ(WStringToUtf8(L"中文"), "中文");
  EXPECT_EQ(LegacyToWString("\xD6\xD0\xCE\xC4"), L"中文");
}

}  // namespace
