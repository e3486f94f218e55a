// Shell verbs reach the real program: a list written by the file-manager
// extension's writer is read and deleted, "extracthere" and "compresshere"
// write their results on disk and the program ends with the job, and hostile
// list names touch nothing.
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

TEST_F(Verbs, ExtractHereWritesBesideTheArchiveAndTheProgramEnds) {
  const std::string archive = Root() + "/a.zip";
  ASSERT_TRUE(twtest::RunProgram({"/usr/bin/python3", "-c",
                                  "import sys, zipfile\n"
                                  "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                  "    z.writestr('hello.txt', 'hello from the zip')\n"
                                  "    z.writestr('sub/deep.txt', 'deep')\n",
                                  archive}));
  const std::string name = WriteList({tw::Utf8ToWideLossy(archive)});
  Program& first = Start({"extracthere", name});
  ASSERT_TRUE(WaitExit(first)) << "a verb-started job ends the program when it ends";
  EXPECT_EQ(twtest::ReadFile(Root() + "/hello.txt"), "hello from the zip");
  EXPECT_EQ(twtest::ReadFile(Root() + "/sub/deep.txt"), "deep");
  EXPECT_FALSE(twtest::Exists(ListFolder() + name)) << "the list is deleted once read";
}

TEST_F(Verbs, CompressHereFromALaterInstanceWritesAZipBesideTheSources) {
  Program& first = Start({});
  ASSERT_FALSE(WaitForMainWindow().empty());
  twtest::WriteFile(Root() + "/notes.txt", "some notes");
  twtest::WriteFile(Root() + "/more.txt", "more");
  const std::string name = WriteList({tw::Utf8ToWideLossy(Root() + "/notes.txt"), tw::Utf8ToWideLossy(Root() + "/more.txt")});
  Program& later = Start({"compresshere", name});
  ASSERT_TRUE(WaitExit(later)) << "the later instance hands over and ends";
  ASSERT_TRUE(WaitExit(first)) << "the job started by the verb ends the program";
  const std::string zip = Root() + "/notes.zip";
  ASSERT_TRUE(twtest::Exists(zip));
  const std::string listing = Root() + "/listing.txt";
  ASSERT_TRUE(twtest::RunProgram({"/usr/bin/python3", "-c",
                                  "import sys, zipfile\n"
                                  "z = zipfile.ZipFile(sys.argv[1])\n"
                                  "open(sys.argv[2], 'w').write(z.read('notes.txt').decode() + '|' + z.read('more.txt').decode())\n",
                                  zip, listing}));
  EXPECT_EQ(twtest::ReadFile(listing), "some notes|more");
  EXPECT_FALSE(twtest::Exists(ListFolder() + name));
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
