// Shell verbs reach the real program: a list written by the file-manager
// extension's writer is read and deleted, "extracthere" and "compresshere"
// write their results on disk and the program ends with the job, and hostile
// list names touch nothing.
#include <sys/stat.h>

#include <chrono>
#include <thread>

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

TEST_F(Verbs, ExtractHereAnEncrypted7zWithThePasswordTypedIntoTheDialog) {
  ::mkdir((Root() + "/src").c_str(), 0700);
  twtest::WriteFile(Root() + "/src/secret.txt", "the secret text");
  twtest::WriteFile(Root() + "/src/more.txt", "more secret text");
  const std::string archive = Root() + "/locked.7z";
  ASSERT_TRUE(twtest::RunProgram({"/usr/bin/7zz", "a", "-bso0", "-psecret", "-mhe=on", archive, Root() + "/src/secret.txt",
                                  Root() + "/src/more.txt"}));
  const std::string name = WriteList({tw::Utf8ToWideLossy(archive)});
  Program& first = Start({"extracthere", name}, {"TW_REPORT_ELEMENTS=1"});
  const std::string dialog = WaitForWindow("^Enter the archive password$");
  ASSERT_FALSE(dialog.empty());
  auto geometry = WindowGeometry(dialog);
  ASSERT_TRUE(geometry);
  ASSERT_TRUE(WaitForLog(first, "element add_password "));
  const Rect edit = Elements(first)["add_password"];
  // Keys go to the window under the pointer (no window manager): point into the edit.
  Click(geometry->left + edit.CentreX(), geometry->top + edit.CentreY());
  EXPECT_TRUE(RunCapture({"/usr/bin/xdotool", "type", "--delay", "40", "wrong"}));
  EXPECT_TRUE(RunCapture({"/usr/bin/xdotool", "key", "Return"}));
  // The wrong one is refused and the dialog stays; the right one goes through.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_FALSE(WaitForWindow("^Enter the archive password$", 2000).empty());
  EXPECT_FALSE(twtest::Exists(Root() + "/secret.txt"));
  Click(geometry->left + edit.CentreX() + 10, geometry->top + edit.CentreY());
  EXPECT_TRUE(RunCapture({"/usr/bin/xdotool", "key", "ctrl+a", "BackSpace"}));
  EXPECT_TRUE(RunCapture({"/usr/bin/xdotool", "type", "--delay", "40", "secret"}));
  EXPECT_TRUE(RunCapture({"/usr/bin/xdotool", "key", "Return"}));
  ASSERT_TRUE(WaitExit(first));
  EXPECT_EQ(twtest::ReadFile(Root() + "/secret.txt"), "the secret text");
  EXPECT_EQ(twtest::ReadFile(Root() + "/more.txt"), "more secret text");
}

TEST_F(Verbs, ANameConflictIsAnsweredByAClick) {
  const std::string archive = Root() + "/new.zip";
  ASSERT_TRUE(twtest::RunProgram({"/usr/bin/python3", "-c",
                                  "import sys, zipfile\n"
                                  "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                  "    z.writestr('notes.txt', 'from the zip')\n",
                                  archive}));
  twtest::WriteFile(Root() + "/notes.txt", "mine");
  const std::string name = WriteList({tw::Utf8ToWideLossy(archive)});
  Program& first = Start({"extracthere", name}, {"TW_REPORT_ELEMENTS=1"});
  const std::string dialog = WaitForWindow("^File name conflict$");
  ASSERT_FALSE(dialog.empty());
  ASSERT_TRUE(WaitForLog(first, "element btn_file_replace "));
  auto geometry = WindowGeometry(dialog);
  ASSERT_TRUE(geometry);
  const Rect replace = Elements(first)["btn_file_replace"];
  Click(geometry->left + replace.CentreX(), geometry->top + replace.CentreY());
  ASSERT_TRUE(WaitExit(first));
  EXPECT_EQ(twtest::ReadFile(Root() + "/notes.txt"), "from the zip");
  EXPECT_FALSE(twtest::Exists(Root() + "/notes_1.txt"));
}

TEST_F(Verbs, ExtractHereTarGzAnd7z) {
  ::mkdir((Root() + "/t").c_str(), 0700);
  ::mkdir((Root() + "/s").c_str(), 0700);
  twtest::WriteFile(Root() + "/t/one.txt", "one");
  ASSERT_TRUE(twtest::RunProgram({"/usr/bin/tar", "-czf", Root() + "/pack.tar.gz", "-C", Root() + "/t", "one.txt"}));
  twtest::WriteFile(Root() + "/s/two.txt", "two");
  ASSERT_TRUE(twtest::RunProgram({"/usr/bin/7zz", "a", "-bso0", Root() + "/pack.7z", Root() + "/s/two.txt"}));
  for (const char* archive : {"pack.tar.gz", "pack.7z"}) {
    SCOPED_TRACE(archive);
    const std::string name = WriteList({tw::Utf8ToWideLossy(Root() + "/" + archive)});
    Program& p = Start({"extracthere", name});
    ASSERT_TRUE(WaitExit(p));
  }
  // A compressed tar comes out as the tar, as every single stream does.
  ASSERT_TRUE(twtest::Exists(Root() + "/pack.tar"));
  ASSERT_TRUE(twtest::RunProgram({"/usr/bin/tar", "-xf", Root() + "/pack.tar", "-C", Root() + "/s"}));
  EXPECT_EQ(twtest::ReadFile(Root() + "/s/one.txt"), "one");
  EXPECT_EQ(twtest::ReadFile(Root() + "/two.txt"), "two");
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
