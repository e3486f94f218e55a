// Shell verbs reach the real program: a list written by the file-manager
// extension's writer is read and deleted, "extracthere" and "compresshere"
// write their results on disk and the program ends with the job, and hostile
// list names touch nothing; the preview of "previewzip" extracts what was
// chosen in it with real clicks.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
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

// The preview window of "previewzip": two files chosen with real clicks
// (the second with Ctrl held) are extracted beside the archive, and nothing
// else; the program ends with the job.
TEST_F(Verbs, PreviewExtractsTheTwoFilesChosenWithClicks) {
  const std::string folder = Root() + "/pv";
  ::mkdir(folder.c_str(), 0700);
  const std::string archive = folder + "/x.zip";
  ASSERT_TRUE(twtest::RunProgram({"/usr/bin/python3", "-c",
                                  "import sys, zipfile\n"
                                  "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                  "    for n in ['a.txt', 'b.txt', 'c.txt', 'sub/d.txt']:\n"
                                  "        z.writestr(n, 'text of ' + n)\n",
                                  archive}));
  const std::string name = WriteList({tw::Utf8ToWideLossy(archive)});
  Program& first = Start({"previewzip", name}, {"TW_REPORT_ELEMENTS=1"});
  const std::string window = WaitForWindow("Archive preview");
  ASSERT_FALSE(window.empty()) << "no preview window";
  ASSERT_TRUE(WaitForLog(first, "element row:c.txt"));
  const auto geometry = WindowGeometry(window);
  ASSERT_TRUE(geometry);
  const auto elements = Elements(first);
  for (const char* e : {"row:a.txt", "row:c.txt", "row:sub", "btn_file_Decompress_Preview"}) {
    ASSERT_TRUE(elements.count(e)) << e;
  }
  auto at = [&](const char* e, int dx = 0) {
    const Rect r = elements.at(e);
    return std::make_pair(geometry->left + r.left + 60 + dx, geometry->top + r.CentreY());
  };
  const auto a = at("row:a.txt");
  Click(a.first, a.second);
  EXPECT_TRUE(RunCapture({"/usr/bin/xdotool", "keydown", "ctrl"}));
  const auto c = at("row:c.txt");
  Click(c.first, c.second);
  EXPECT_TRUE(RunCapture({"/usr/bin/xdotool", "keyup", "ctrl"}));

  // Both rows show the selection colour: two rows' worth of it on screen.
  const std::string shot = Root() + "/preview.png";
  int selected = 0;
  for (int tries = 0; tries < 40 && selected < 2 * 300 * 20; ++tries) {
    if (tries) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    ASSERT_TRUE(Screenshot(shot));
    selected = CountPixels(shot, 0xDC, 0xEB, 0xFF);
  }
  EXPECT_GE(selected, 2 * 300 * 20) << "two selected rows";
  EXPECT_LT(selected, 3 * 500 * 30) << "not three";

  const Rect start = elements.at("btn_file_Decompress_Preview");
  Click(geometry->left + start.CentreX(), geometry->top + start.CentreY());
  ASSERT_TRUE(WaitExit(first)) << "the job started from the preview ends the program";
  EXPECT_EQ(first.exitCode, 0);
  // A fresh installation collects outputs in a "TollwickZip" folder beside the archive.
  const std::string out = folder + "/TollwickZip";
  EXPECT_EQ(twtest::ReadFile(out + "/a.txt"), "text of a.txt");
  EXPECT_EQ(twtest::ReadFile(out + "/c.txt"), "text of c.txt");
  std::vector<std::string> present;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    present.push_back(std::filesystem::relative(e.path(), folder).string());
  }
  std::sort(present.begin(), present.end());
  EXPECT_EQ(present, (std::vector<std::string>{"TollwickZip", "TollwickZip/a.txt", "TollwickZip/c.txt", "x.zip"}));
}

// A double-clicked archive opens the preview when that is the double-click
// choice (a fresh installation's); closing it ends the program, and nothing
// is extracted.
TEST_F(Verbs, ADoubleClickedArchiveOpensThePreviewAndClosingEndsTheProgram) {
  const std::string archive = Root() + "/d.zip";
  ASSERT_TRUE(twtest::RunProgram({"/usr/bin/python3", "-c",
                                  "import sys, zipfile\n"
                                  "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                  "    z.writestr('only.txt', 'only')\n",
                                  archive}));
  Program& first = Start({"doubleClickFile", archive}, {"TW_REPORT_ELEMENTS=1"});
  const std::string window = WaitForWindow("Archive preview");
  ASSERT_FALSE(window.empty()) << "no preview window";
  ASSERT_TRUE(WaitForLog(first, "element row:only.txt"));
  const auto geometry = WindowGeometry(window);
  ASSERT_TRUE(geometry);
  const Rect close = Elements(first).at("btn_close");
  Click(geometry->left + close.CentreX(), geometry->top + close.CentreY());
  ASSERT_TRUE(WaitExit(first));
  EXPECT_EQ(first.exitCode, 0);
  EXPECT_FALSE(twtest::Exists(Root() + "/only.txt"));
  EXPECT_FALSE(twtest::Exists(Root() + "/TollwickZip"));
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
