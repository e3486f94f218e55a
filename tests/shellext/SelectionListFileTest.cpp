/*
 * Tests WriteSelectionListFile, which stores a selection as one Base64 line of UTF-16LE text per
 * path, ended by CR LF, in a new file with a random 16-character name inside a given folder, and
 * returns that name or nothing on failure. The tests decode the file back, check its mode, the
 * empty line left for an unencodable path, failure on a missing folder, and, through an injected
 * name generator, that taken names and links are skipped.
 */
#include "shellext/SelectionListFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

#include "platform/base/Base64.h"
#include "platform/base/TextCodec.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

class SelectionListFileTest : public ::testing::Test {
 protected:
  twtest::TempDir folder_{"listfile"};
  const fs::path dir_ = folder_.Path();
};

// A list name is exactly 16 ASCII letters or digits.
bool IsListName(const std::wstring& name) {
  if (name.size() != 16) return false;
  for (wchar_t c : name) {
    if (!((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9'))) return false;
  }
  return true;
}

TEST_F(SelectionListFileTest, WritesOneBase64LinePerPathWithCrLf) {
  // Over 300 characters, to show long paths are neither cut nor refused.
  const std::wstring longPath = L"/home/u/" + std::wstring(300, L'd') + L"/f.txt";
  // CJK text with a space, and an emoji that needs a surrogate pair in UTF-16.
  const std::vector<std::wstring> paths = {L"/home/u/a.zip", L"/home/u/中文 文件.docx", L"/tmp/😀.gif", longPath};
  const auto name = WriteSelectionListFile(dir_.string(), paths);
  ASSERT_TRUE(name);
  EXPECT_TRUE(IsListName(*name));
  // Copying each wide character into a byte works only because valid names are ASCII.
  const std::string content = twtest::ReadFile(dir_ / std::string(name->begin(), name->end()));
  // "/home/u/a.zip" as UTF-16LE, in Base64, byte for byte.
  ASSERT_EQ(0u, content.rfind("LwBoAG8AbQBlAC8AdQAvAGEALgB6AGkAcAA=\r\n", 0));

  std::vector<std::wstring> decoded;
  std::size_t start = 0;
  for (std::size_t end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const auto bytes = tw::Base64Decode(content.substr(start, end - start));
    ASSERT_TRUE(bytes);
    // value_or substitutes "?" so a decoding failure shows up as a mismatch, not a crash.
    decoded.push_back(tw::Utf16LeToWide(*bytes).value_or(L"?"));
  }
  // The final CR LF leaves start at the file's end; trailing bytes without a line end would leave
  // it short.
  EXPECT_EQ(content.size(), start);  // nothing after the last line end
  EXPECT_EQ(paths, decoded);
}

TEST_F(SelectionListFileTest, FileIsPrivateAndEachNameIsNew) {
  // The folder is accepted with or without a trailing slash.
  const auto a = WriteSelectionListFile(dir_.string() + "/", {L"/x"});
  const auto b = WriteSelectionListFile(dir_.string(), {L"/x"});
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  struct stat st{};
  ASSERT_EQ(0, ::stat((dir_ / std::string(a->begin(), a->end())).c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 0777);
}

TEST_F(SelectionListFileTest, UnencodablePathGivesAnEmptyLine) {
  std::wstring lone = L"/a";
  lone += static_cast<wchar_t>(0xD800);  // an unpaired surrogate has no UTF-16 form
  const auto name = WriteSelectionListFile(dir_.string(), {lone, L"/b"});
  ASSERT_TRUE(name);
  // The bad path becomes an empty line, and the next path is still written on its own line.
  EXPECT_EQ("\r\nLwBiAA==\r\n", twtest::ReadFile(dir_ / std::string(name->begin(), name->end())));
}

TEST_F(SelectionListFileTest, MissingFolderFailsWithoutLeavingAnything) {
  EXPECT_FALSE(WriteSelectionListFile((dir_ / "missing").string(), {L"/x"}));
  // The function must not create the folder it was given.
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

// A name already taken, by a file or by a link (dangling or not), is never
// written through: the next name is drawn and the other files stay as they are.
TEST_F(SelectionListFileTest, TakenNamesAndLinksAreNeverReused) {
  // A regular file, a dangling link, and a link to an existing file occupy the first three names
  // the generator returns.
  twtest::WriteFile(dir_ / "AAAAAAAAAAAAAAAA", "someone else's");
  fs::create_symlink(dir_ / "victim", dir_ / "BBBBBBBBBBBBBBBB");
  twtest::WriteFile(dir_ / "target", "kept");
  fs::create_symlink(dir_ / "target", dir_ / "CCCCCCCCCCCCCCCC");
  const std::vector<std::wstring> draws = {L"AAAAAAAAAAAAAAAA", L"BBBBBBBBBBBBBBBB", L"CCCCCCCCCCCCCCCC",
                                           L"DDDDDDDDDDDDDDDD"};
  std::size_t next = 0;
  const auto name = WriteSelectionListFile(dir_.string(), {L"/x"}, [&] { return draws.at(next++); });
  ASSERT_TRUE(name);
  EXPECT_EQ(L"DDDDDDDDDDDDDDDD", *name);
  EXPECT_EQ("someone else's", twtest::ReadFile(dir_ / "AAAAAAAAAAAAAAAA"));
  // The dangling link was not followed, so its target was never created.
  EXPECT_FALSE(fs::exists(dir_ / "victim"));
  EXPECT_EQ("kept", twtest::ReadFile(dir_ / "target"));
  EXPECT_EQ("LwB4AA==\r\n", twtest::ReadFile(dir_ / "DDDDDDDDDDDDDDDD"));
  // When every draw is taken, the write fails and leaves nothing new.
  next = 0;
  // Each draw returns the same taken name, so the write must eventually give up instead of looping
  // forever.
  EXPECT_FALSE(WriteSelectionListFile(dir_.string(), {L"/x"}, [] { return std::wstring(L"AAAAAAAAAAAAAAAA"); }));
  EXPECT_EQ("someone else's", twtest::ReadFile(dir_ / "AAAAAAAAAAAAAAAA"));
}

}  // namespace
