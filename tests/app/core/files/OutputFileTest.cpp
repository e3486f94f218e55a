#include "app/core/files/OutputFile.h"

#include <sstream>

#include "platform/base/PartFile.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

using namespace tw::core;

namespace fs = std::filesystem;

namespace {

using OutputFiles = TempHome;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const std::wstring& path, const std::string& content) {
  std::ofstream(tw::WideToUtf8Lossy(path), std::ios::binary) << content;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The name is held from the start, but nothing stands under it until the
// output is whole: what the writer fills is a hidden part file beside it.
TEST_F(OutputFiles, ReserveHoldsTheFreeNameWithAHiddenPartFile) {
  Touch(root / "a.jpg", "user's");
  const OutputFile first = ReserveOutputFile(W(root), L"a", L"jpg");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.path, W(root / "a_1.jpg"));
  EXPECT_FALSE(fs::exists(root / "a_1.jpg"));
  const fs::path part = tw::WideToUtf8Lossy(first.partPath);
  EXPECT_EQ(part.parent_path(), root);
  EXPECT_TRUE(tw::IsPartFileName(part.filename().string()));
  EXPECT_EQ(part.extension(), ".jpg");
  EXPECT_TRUE(fs::is_regular_file(part));
  // A second output of this process never gets the held name.
  const OutputFile second = ReserveOutputFile(W(root) + L"/", L"a", L"jpg");
  EXPECT_EQ(second.path, W(root / "a_2.jpg"));
  // A run that ends without a result removes its part file: the name is free again.
  fs::remove(part);
  EXPECT_EQ(ReserveOutputFile(W(root), L"a", L"jpg").path, W(root / "a_1.jpg"));
  EXPECT_EQ(Read(root / "a.jpg"), "user's");
  // The limits of free names hold.
  EXPECT_TRUE(ReserveOutputFile(W(root), std::wstring(300, L'x'), L"jpg").empty());
  EXPECT_TRUE(ReserveOutputFile(W(root / "missing"), L"a", L"jpg").empty());
  EXPECT_TRUE(ReserveOutputFile(L"", L"a", L"jpg").empty());
}

TEST_F(OutputFiles, CommitGivesTheWholeFileItsNameAndNeverReplacesOne) {
  const fs::path dir = root / "out";
  fs::create_directories(dir);
  const OutputFile out = ReserveOutputFile(W(dir), L"clip", L"mp4");
  Write(out.partPath, "whole output");
  EXPECT_EQ(CommitOutputFile(out), W(dir / "clip.mp4"));
  EXPECT_EQ(Read(dir / "clip.mp4"), "whole output");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"clip.mp4"});

  // Another program took the name during the run: the output takes the next
  // free one and the other file stays as it is.
  const OutputFile late = ReserveOutputFile(W(dir), L"song", L"mp3");
  ASSERT_EQ(late.path, W(dir / "song.mp3"));
  Touch(dir / "song.mp3", "someone else's");
  Touch(dir / "song_1.mp3", "and another");
  Write(late.partPath, "ours");
  EXPECT_EQ(CommitOutputFile(late), W(dir / "song_2.mp3"));
  EXPECT_EQ(Read(dir / "song.mp3"), "someone else's");
  EXPECT_EQ(Read(dir / "song_1.mp3"), "and another");
  EXPECT_EQ(Read(dir / "song_2.mp3"), "ours");

  // A part file that is gone cannot be committed.
  const OutputFile lost = ReserveOutputFile(W(dir), L"doc", L"pdf");
  fs::remove(tw::WideToUtf8Lossy(lost.partPath));
  EXPECT_EQ(CommitOutputFile(lost), L"");
  EXPECT_FALSE(fs::exists(dir / "doc.pdf"));
}

// The first output into a folder removes what killed runs left there, and
// nothing else.
TEST_F(OutputFiles, ReserveRemovesLeftoversOfEndedWritersOnly) {
  fs::create_directories(root / "out");
  const std::string leftover = twtest::LeftPartName("a", "jpg");
  const std::string mine = tw::PartFileName("held", "jpg", false);
  for (const std::string& name : {leftover, mine, std::string(".a.jpg"), std::string("a.jpg.twpart")})
    Touch(root / "out" / name, "x");
  const OutputFile out = ReserveOutputFile(W(root / "out"), L"b", L"jpg");
  ASSERT_FALSE(out.empty());
  EXPECT_FALSE(fs::exists(root / "out" / leftover));
  for (const std::string& name : {mine, std::string(".a.jpg"), std::string("a.jpg.twpart")})
    EXPECT_TRUE(fs::exists(root / "out" / name)) << name;
}

}  // namespace
