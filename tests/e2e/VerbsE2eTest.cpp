// Shell verbs reach the real program: a list written by the file-manager
// extension's writer is read and deleted, archive verbs go to the archive
// jobs, hostile list names touch nothing, and a job started by a verb with
// nothing to do lets the program end without asking.
#include <sys/stat.h>

#include "platform/base/TextCodec.h"
#include "shellext/SelectionListFile.h"
#include "tests/e2e/E2eSession.h"
#include "tests/support/TestFiles.h"

namespace e2e {
namespace {

class Verbs : public Session {
 protected:
  std::string ListFolder() { return Root() + "/data/TWZip/temp/"; }
  std::string WriteList(const std::vector<std::wstring>& paths) {
    ::mkdir(ListFolder().c_str(), 0700);
    auto name = WriteSelectionListFile(ListFolder(), paths);
    EXPECT_TRUE(name);
    return tw::WideToUtf8Lossy(name.value_or(L""));
  }
};

TEST_F(Verbs, ExtractHereAndCompressHereReachTheArchiveJobs) {
  const std::string archive = Root() + "/a.zip";
  twtest::WriteFile(archive, "PK\x05\x06" + std::string(18, '\0'));
  const std::string name = WriteList({tw::Utf8ToWideLossy(archive)});
  Program& first = Start({"extracthere", name});
  ASSERT_TRUE(WaitForLog(first, "archive jobs: extract job, mode 2 for 1 path(s)"));
  EXPECT_FALSE(twtest::Exists(ListFolder() + name)) << "the list is deleted once read";
  EXPECT_FALSE(WaitForMainWindow().empty()) << "until the jobs exist the window comes forward";

  // A later instance hands its verb over to this one.
  const std::string second = WriteList({tw::Utf8ToWideLossy(archive), L"/no/such/file.txt"});
  Program& later = Start({"compresshere", second});
  ASSERT_TRUE(WaitExit(later));
  EXPECT_TRUE(WaitForLog(first, "archive jobs: compress job, mode 5 for 2 path(s)"));
  EXPECT_FALSE(twtest::Exists(ListFolder() + second));
}

TEST_F(Verbs, HostileListNamesAndUnknownVerbsTouchNothing) {
  const std::string victim = Root() + "/data/TWZip/victim";
  const std::string name = WriteList({L"/a/x.zip"});
  twtest::WriteFile(victim, "keep");
  Program& first = Start({"extract", "../victim"});
  ASSERT_TRUE(WaitForLog(first, "a name that is not a list name was ignored"));
  Program& second = Start({"Extract", name});
  ASSERT_TRUE(WaitExit(second));
  ASSERT_TRUE(WaitForLog(first, "an unknown verb was ignored"));
  EXPECT_TRUE(twtest::Exists(victim));
  EXPECT_TRUE(twtest::Exists(ListFolder() + name));
  EXPECT_EQ(Log(first).find("archive jobs:"), std::string::npos);
}

}  // namespace
}  // namespace e2e
