/*
 * Checks the path-splitting helpers, path joining and the size and duration formatters by
 * comparing each call's result with a fixed expected string. Only GetFolderOf looks at the disk,
 * and its cases use /tmp and a path that does not exist.
 */
#include "app/core/files/PathText.h"

#include <gtest/gtest.h>

#include "app/core/files/CPathAppend.h"
#include "app/core/text/SizeFormat.h"

using namespace tw::core;

namespace {

// One row per path: the first four expectations belong to the path family, which looks only at the
// last component, and the last two to the text family.
struct NameCase {
  const wchar_t* path;
  const wchar_t* nameNoExt;
  const wchar_t* pathExt;
  const wchar_t* extOf;
  const wchar_t* parent;
  const wchar_t* title;      // text family
  const wchar_t* fileExt;    // text family
};

// The families differ on dots. For /a.b/file the text family splits at the last dot in the whole
// string and gets extension b/file, while the path family finds none. For a.b c the path family
// takes no extension holding a blank, while the text family splits it into a and b c.
TEST(PathText, NamesAndExtensionsOfBothFamilies) {
  const NameCase cases[] = {
      {L"/d/movie.mp4.mp4", L"movie.mp4", L"mp4", L".mp4", L"/d/", L"movie.mp4", L"mp4"},
      {L"/d/README", L"README", L"", L"", L"/d/", L"README", L""},
      {L"/a.b/file", L"file", L"", L"", L"/a.b/", L"file", L"b/file"},
      {L"/x/x", L"x", L"", L"", L"/x/", L"x", L""},
      {L"/x/.bashrc", L"", L"bashrc", L".bashrc", L"/x/", L"", L"bashrc"},
      {L"/x/a.b c", L"a.b c", L"", L"", L"/x/", L"a", L"b c"},
      {L"name.txt", L"name", L"txt", L".txt", L"", L"", L"txt"},
      {L"", L"", L"", L"", L"", L"", L""},
      {L"/文件夹/图片 1.JPG", L"图片 1", L"JPG", L".JPG", L"/文件夹/", L"图片 1", L"JPG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
    EXPECT_EQ(GetFileNameNoExt(c.path), c.nameNoExt);
    EXPECT_EQ(GetPathExtension(c.path), c.pathExt);
    EXPECT_EQ(GetExtensionOf(c.path), c.extOf);
    EXPECT_EQ(GetParentPath(c.path), c.parent);
    EXPECT_EQ(GetFileTitle(c.path), c.title);
    EXPECT_EQ(GetFileExtension(c.path), c.fileExt);
  }
}

TEST(PathText, FoldersAndSeparators) {
  // With true the folder keeps its separator; a path with no separator comes back whole.
  EXPECT_EQ(GetFolderOfPath(L"/a/b/c.txt", true), L"/a/b/");
  EXPECT_EQ(GetFolderOfPath(L"/a/b/c.txt", false), L"/a/b");
  EXPECT_EQ(GetFolderOfPath(L"c.txt", true), L"c.txt");
  EXPECT_EQ(GetFileNameOf(L"/a/b/c.txt", false), L"c.txt");
  EXPECT_EQ(GetFileNameOf(L"/a/b/c.txt", true), L"c");
  // Only one trailing separator is removed, and a backslash counts as one.
  EXPECT_EQ(RemoveTrailingSlash(L"/a/"), L"/a");
  EXPECT_EQ(RemoveTrailingSlash(L"/a//"), L"/a/");
  EXPECT_EQ(RemoveTrailingSlash(L"a\\"), L"a");
  EXPECT_EQ(RemoveTrailingSlash(L""), L"");
  std::wstring folder = L"/a";
  NormalizeFolderPath(folder);
  EXPECT_EQ(folder, L"/a/");
  // Normalizing twice must not add a second separator, and an empty path stays empty.
  NormalizeFolderPath(folder);
  EXPECT_EQ(folder, L"/a/");
  std::wstring empty;
  NormalizeFolderPath(empty);
  EXPECT_EQ(empty, L"");
  EXPECT_EQ(GetFolderOf(L"/no/such/file.txt"), L"/no/such/");
  EXPECT_EQ(GetFolderOf(L"/tmp"), L"/tmp");  // an existing folder comes back as it is
  EXPECT_EQ(GetFolderOf(L"file.txt"), L"");
}

TEST(PathText, AppendKeepsExactlyOneSeparator) {
  CPathAppend p;
  // Append drops extra separators at each join so exactly one sits between parts, and a trailing
  // one on a part disappears when the next part is added.
  p.Append(L"/out");
  p.Append(L"a");
  p.Append(L"/b/");
  p.Append(L"/c");
  EXPECT_EQ(p.path, L"/out/a/b/c");
}

TEST(SizeFormat, FileSizes) {
  // Units step by 1024, and the one decimal is cut rather than rounded: 2047 / 1024 = 1.999 gives
  // 1.9 KB. TB is the largest unit, so 2^50 bytes prints as 1024.0 TB.
  const std::pair<std::uint64_t, const wchar_t*> cases[] = {
      {0, L"0 B"},            {6, L"6 B"},                  {1023, L"1023 B"},
      {1024, L"1.0 KB"},      {1536, L"1.5 KB"},            {2047, L"1.9 KB"},
      {1048576, L"1.0 MB"},
      {1099511627776ULL, L"1.0 TB"}, {1125899906842624ULL, L"1024.0 TB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(FormatFileSize(bytes), text) << bytes;
}

TEST(SizeFormat, Durations) {
  // Hours are not capped at two digits (360000 s is 100 h), and a negative duration gives fixed
  // text rather than a time.
  EXPECT_EQ(FormatDuration(0), L"00:00:00");
  EXPECT_EQ(FormatDuration(65), L"00:01:05");
  EXPECT_EQ(FormatDuration(360000), L"100:00:00");
  EXPECT_EQ(FormatDuration(-1), L"未知");
}

}  // namespace
