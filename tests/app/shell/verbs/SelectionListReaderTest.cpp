#include "app/shell/verbs/SelectionListReader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/TextCodec.h"
#include "shellext/SelectionListFile.h"
#include "tests/support/TestFiles.h"

using namespace tw::shell;

namespace {

class SelectionListReaderTest : public ::testing::Test {
 protected:
  std::wstring Folder() const { return tw::Utf8ToWideLossy(temp_.Path()) + L"/"; }
  twtest::TempDir temp_{"listreader"};
};

TEST_F(SelectionListReaderTest, NamesAreSixteenLettersOrDigits) {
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
  const SelectionList list = ReadSelectionList(Folder(), tw::Utf8ToWideLossy(name));
  EXPECT_EQ((std::vector<std::wstring>{L"/a/b.zip", L"/a/c.zip"}), list.accepted);
  EXPECT_TRUE(list.rejected.empty());
  EXPECT_FALSE(twtest::Exists(temp_ / name));
}

TEST_F(SelectionListReaderTest, AFifoOrALinkIsNotReadButRemoved) {
  const std::string fifo = "Fifo000000000000";
  ASSERT_EQ(0, ::mkfifo((temp_ / fifo).c_str(), 0600));
  EXPECT_TRUE(ReadSelectionList(Folder(), tw::Utf8ToWideLossy(fifo)).accepted.empty());
  EXPECT_FALSE(twtest::Exists(temp_ / fifo));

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
  EXPECT_TRUE(ReadSelectionList(L"", L"Abcdefghijklmnop").accepted.empty());
}

}  // namespace
