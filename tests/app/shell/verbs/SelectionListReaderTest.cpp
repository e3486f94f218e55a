/*
 * Tests how selection lists are read and cleaned up: files in a folder, named by sixteen ASCII
 * letters or digits, holding one Base64-encoded path per line. ReadSelectionList is checked to
 * skip malformed lines, keep a path once and delete the list after reading. It is also checked to
 * read nothing through a FIFO or a symbolic link and to give an empty list for a missing folder.
 * RemoveStaleSelectionLists is checked against file ages set with Age, and against
 * RenewSelectionList, so that a list handed on survives until RemoveSelectionList deletes it.
 */
#include "app/shell/verbs/SelectionListReader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "platform/base/TextCodec.h"
#include "shellext/SelectionListFile.h"
#include "tests/support/TestFiles.h"

using namespace tw::shell;

namespace {

class SelectionListReaderTest : public ::testing::Test {
 protected:
  // Wide form of the temporary folder, ending in a slash as every call here passes it.
  std::wstring Folder() const { return tw::Utf8ToWideLossy(temp_.Path()) + L"/"; }
  twtest::TempDir temp_{"listreader"};
};

TEST_F(SelectionListReaderTest, NamesAreSixteenLettersOrDigits) {
  // The rejects are one letter short, one letter long, a slash, a parent step, a non-ASCII letter
  // and the empty name.
  EXPECT_TRUE(IsSelectionListName(L"aZ09aZ09aZ09aZ09"));
  for (const wchar_t* bad : {L"aZ09aZ09aZ09aZ0", L"aZ09aZ09aZ09aZ09a", L"aZ09aZ09aZ09aZ0/", L"../aZ09aZ09aZ09a",
                             L"aZ09aZ09aZ09aZ0é", L""}) {
    EXPECT_FALSE(IsSelectionListName(bad)) << tw::WideToUtf8Lossy(bad);
  }
}

TEST_F(SelectionListReaderTest, MalformedLinesAreSkippedAndTheRestRead) {
  const std::string name = "Abcdefghijklmnop";
  const std::string good = tw::WideToUtf8Lossy(EncodePathBase64(L"/a/b.zip"));
  const std::string other = tw::WideToUtf8Lossy(EncodePathBase64(L"/a/c.zip"));
  // A line that is not Base64, an empty line, a line without CR, a byte above
  // ASCII, a duplicate, and a last line without line end.
  twtest::WriteFile(temp_ / name, good + "\r\n!!notbase64!!\r\n\r\n" + good + "\n\xff" + other + "\r\n" + other);
  // Only b.zip and c.zip come out, once each. c.zip can only come from the final line, which lacks
  // a line end. Malformed lines are skipped without ending the read and are not listed in
  // rejected.
  const SelectionList list = ReadSelectionList(Folder(), tw::Utf8ToWideLossy(name));
  EXPECT_EQ((std::vector<std::wstring>{L"/a/b.zip", L"/a/c.zip"}), list.accepted);
  EXPECT_TRUE(list.rejected.empty());
  // Reading consumes the list.
  EXPECT_FALSE(twtest::Exists(temp_ / name));
}

TEST_F(SelectionListReaderTest, AFifoOrALinkIsNotReadButRemoved) {
  const std::string fifo = "Fifo000000000000";
  // An open for reading on a FIFO with no writer would block, so this test returning at all shows
  // that the reader does not wait on it.
  ASSERT_EQ(0, ::mkfifo((temp_ / fifo).c_str(), 0600));
  EXPECT_TRUE(ReadSelectionList(Folder(), tw::Utf8ToWideLossy(fifo)).accepted.empty());
  EXPECT_FALSE(twtest::Exists(temp_ / fifo));

  // The link reaches a valid list outside the folder. An empty result therefore means the link was
  // not followed, and the target survives.
  twtest::TempDir outside{"listreader-out"};
  const std::string target = outside / "list";
  twtest::WriteFile(target, tw::WideToUtf8Lossy(EncodePathBase64(L"/a/b.zip")) + "\r\n");
  const std::string link = "Link000000000000";
  ASSERT_EQ(0, ::symlink(target.c_str(), (temp_ / link).c_str()));
  EXPECT_TRUE(ReadSelectionList(Folder(), tw::Utf8ToWideLossy(link)).accepted.empty());
  EXPECT_TRUE(twtest::Exists(target));
}

TEST_F(SelectionListReaderTest, AMissingFolderGivesAnEmptyList) {
  EXPECT_TRUE(ReadSelectionList(Folder() + L"missing/", L"Abcdefghijklmnop").accepted.empty());
  // An empty folder string is treated like a missing folder.
  EXPECT_TRUE(ReadSelectionList(L"", L"Abcdefghijklmnop").accepted.empty());
}

// Dates a file (a link itself, not its target) `seconds` before now.
void Age(const std::string& path, int seconds) {
  // Whole seconds are precise enough: the nearest case, Edge, is 3540 s old, 60 s inside the 3600
  // s limit.
  const timespec when{std::time(nullptr) - seconds, 0};
  const timespec times[2] = {when, when};
  ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW)) << path;
}

TEST_F(SelectionListReaderTest, AStartRemovesOnlyListsOlderThanTheLimit) {
  twtest::TempDir outside{"listreader-out"};
  const std::string target = outside / "kept";
  twtest::WriteFile(target, "not ours");
  const int hour = 3600;
  struct Case {
    const char* name;
    int age;
    bool link;
    bool removed;
  };
  // Each row gives a name, an age in seconds, whether it is a link, and whether removal is
  // expected under the one-hour limit.
  const Case cases[] = {
      {"Stale00000000000", 2 * hour, false, true},   // left by a killed program
      {"Fresh00000000000", 60, false, false},        // a later start is about to hand it over
      {"Edge000000000000", hour - 60, false, false},  // within the limit
      {"Linked0000000000", 2 * hour, true, true},    // the link goes, never its target
      {"notalist", 2 * hour, false, false},          // not a name the extensions write
      {"Own0000000000000", 2 * hour, false, false},  // this start's own, dated back by a server's clock
  };
  for (const Case& c : cases) {
    const std::string path = temp_ / c.name;
    if (c.link) {
      ASSERT_EQ(0, ::symlink(target.c_str(), path.c_str()));
    } else {
      twtest::WriteFile(path, "x\r\n");
    }
    Age(path, c.age);
  }
  // Own0000000000000 is passed as the list to spare, so it stays although it is two hours old.
  RemoveStaleSelectionLists(Folder(), L"Own0000000000000", std::chrono::hours(1));
  for (const Case& c : cases) {
    struct stat st {};
    // lstat, not stat, so a removed link counts as gone while its target still exists.
    EXPECT_EQ(::lstat((temp_ / c.name).c_str(), &st) != 0, c.removed) << c.name;
  }
  EXPECT_TRUE(twtest::Exists(target));
  // Run with the default limit on a missing folder; it only has to return.
  RemoveStaleSelectionLists(Folder() + L"missing/", L"");  // no folder: nothing to do
}

TEST_F(SelectionListReaderTest, AListHandedOnIsDatedAnewAndOutlivesTheCleanUp) {
  const std::string name = "Handed0000000000";
  twtest::WriteFile(temp_ / name, "x\r\n");
  Age(temp_ / name, 2 * 3600);
  const std::vector<std::wstring> commandLine = {L"compresshere", tw::Utf8ToWideLossy(name)};
  ASSERT_EQ(ListNameOf(commandLine), tw::Utf8ToWideLossy(name));
  // Renewing dates the two-hour-old list to now, so the one-hour cleanup that follows, sparing no
  // name, leaves it in place.
  RenewSelectionList(Folder(), ListNameOf(commandLine));
  RemoveStaleSelectionLists(Folder(), L"", std::chrono::hours(1));
  EXPECT_TRUE(twtest::Exists(temp_ / name));
  RemoveSelectionList(Folder(), ListNameOf(commandLine));
  EXPECT_FALSE(twtest::Exists(temp_ / name));
  // A path argument names no list: nothing is touched.
  EXPECT_EQ(ListNameOf({L"doubleClickFile", L"/a/b.zip"}), L"");
  EXPECT_EQ(ListNameOf({L"compresshere"}), L"");
}

}  // namespace
