// Shell verbs reach the real program: a list written by the file-manager
// extension's writer is read and deleted, "extracthere" and "compresshere"
// write their results on disk and show their progress window, whose finish
// view ends the program; a stop confirmed in it leaves nothing behind;
// hostile list names touch nothing; and the preview of "previewzip" extracts
// what was chosen in it with real clicks.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/TextCodec.h"
#include "tests/e2e/E2eSession.h"
#include "tests/support/TestFiles.h"

namespace e2e {
namespace {

class Verbs : public Session {
 protected:
  // Waits for the password dialog and points into its edit (keys go to the
  // window under the pointer when no window manager runs); the point, on screen.
  std::optional<std::pair<int, int>> PointIntoPasswordEdit(const Program& p) {
    const std::string dialog = WaitForWindow("^Enter the archive password$");
    if (dialog.empty()) return std::nullopt;
    const auto geometry = WindowGeometry(dialog);
    if (!geometry || !WaitForLog(p, "element add_password ")) return std::nullopt;
    const Rect edit = Elements(p)["add_password"];
    const std::pair<int, int> point{geometry->left + edit.CentreX(), geometry->top + edit.CentreY()};
    Click(point.first, point.second);
    return point;
  }
};

// Writes a zip of the (name, text) entries with Python's zipfile.
bool WriteZip(const std::string& archive, const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<std::string> argv = {"/usr/bin/python3", "-c",
                                   "import sys, zipfile\n"
                                   "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                   "    for i in range(2, len(sys.argv), 2):\n"
                                   "        z.writestr(sys.argv[i], sys.argv[i + 1])\n",
                                   archive};
  for (const auto& [name, text] : entries) {
    argv.push_back(name);
    argv.push_back(text);
  }
  return twtest::RunProgram(argv);
}

TEST_F(Verbs, ExtractHereWritesBesideTheArchiveAndTheProgramEnds) {
  const std::string archive = Root() + "/a.zip";
  ASSERT_TRUE(WriteZip(archive, {{"hello.txt", "hello from the zip"}, {"sub/deep.txt", "deep"}}));
  const std::string name = WriteList({tw::Utf8ToWideLossy(archive)});
  Program& first = Start({"extracthere", name}, {"TW_REPORT_ELEMENTS=1"});
  CloseFinishView(first, "^Extraction progress$");
  ASSERT_TRUE(WaitExit(first)) << "a verb-started job ends the program when its window is closed";
  EXPECT_EQ(twtest::ReadFile(Root() + "/hello.txt"), "hello from the zip");
  EXPECT_EQ(twtest::ReadFile(Root() + "/sub/deep.txt"), "deep");
  EXPECT_FALSE(twtest::Exists(ListFolder() + name)) << "the list is deleted once read";
}

TEST_F(Verbs, CompressHereFromALaterInstanceWritesAZipBesideTheSources) {
  Program& first = Start({}, {"TW_REPORT_ELEMENTS=1"});
  ASSERT_FALSE(WaitForMainWindow().empty());
  twtest::WriteFile(Root() + "/notes.txt", "some notes");
  twtest::WriteFile(Root() + "/more.txt", "more");
  const std::string name = WriteList({tw::Utf8ToWideLossy(Root() + "/notes.txt"), tw::Utf8ToWideLossy(Root() + "/more.txt")});
  Program& later = Start({"compresshere", name});
  ASSERT_TRUE(WaitExit(later)) << "the later instance hands over and ends";
  CloseFinishView(first, "^Compression progress$");
  EXPECT_FALSE(WaitExit(first, 3000)) << "the main window the user had open stays, and so does the program";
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

// An archive whose extraction lasts a few seconds: one large file of text,
// bzip2-packed (slow to unpack).
std::string MakeSlowArchive(const std::string& root) {
  const std::string folder = root + "/slowsrc";
  ::mkdir(folder.c_str(), 0700);
  EXPECT_TRUE(twtest::RunProgram({"/bin/sh", "-c", "head -c 100000000 /dev/urandom | base64 > \"$1\"", "sh",
                                  folder + "/big.txt"}));
  const std::string archive = root + "/big.zip";
  EXPECT_TRUE(twtest::RunProgram({"/bin/sh", "-c", "cd \"$1\" && /usr/bin/7zz a -bd -tzip -mm=BZip2 -mx=1 \"$2\" big.txt >/dev/null",
                                  "sh", folder, archive}));
  std::filesystem::remove_all(folder);
  return archive;
}

TEST_F(Verbs, StopConfirmedInTheProgressWindowLeavesNothingAndEndsTheProgram) {
  const std::string archive = MakeSlowArchive(Root());
  ASSERT_TRUE(twtest::Exists(archive));
  const std::string name = WriteList({tw::Utf8ToWideLossy(archive)});
  // Into a folder of its own, which the job makes first.
  Program& first = Start({"extractseparatefolder", name}, {"TW_REPORT_ELEMENTS=1"});
  const std::string window = WaitForWindow("^Extraction progress$");
  ASSERT_FALSE(window.empty()) << "no progress window";
  ASSERT_TRUE(WaitForLog(first, "element tiph.btn_cancel"));
  ClickProgressElement(first, window, "btn_cancel");
  // The question, in its tip; Enter answers OK.
  const std::string tip = WaitForWindow("^Tip$");
  ASSERT_FALSE(tip.empty()) << "no stop question";
  EXPECT_EQ(Log(first).find("element tiph.tv_dlg_done_describe"), std::string::npos)
      << "the job had ended before the stop";
  const auto tipRect = WindowGeometry(tip);
  ASSERT_TRUE(tipRect);
  MovePointer(tipRect->CentreX(), tipRect->CentreY());
  EXPECT_TRUE(RunCapture({"/usr/bin/xdotool", "key", "Return"}));
  ASSERT_TRUE(WaitExit(first)) << "the stopped job ends the program";
  EXPECT_FALSE(twtest::Exists(Root() + "/big")) << "nothing the job made is left, its folder neither";
  EXPECT_TRUE(twtest::Exists(archive));
  int leftovers = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Root() + "/data/TWZip/temp")) {
    leftovers += entry.is_directory();
  }
  EXPECT_EQ(leftovers, 0) << "the job's temporary folder is removed";
}

TEST_F(Verbs, OpenTheOutputFolderGoesToTheDesktopsFolderHandler) {
  // The desktop's handler of folders, faked: it writes down what it was given.
  const std::string record = Root() + "/opened.txt";
  twtest::WriteFile(Root() + "/fakeopen.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + record + "\"\n");
  ::chmod((Root() + "/fakeopen.sh").c_str(), 0700);
  std::filesystem::create_directories(Root() + "/data/applications");
  twtest::WriteFile(Root() + "/data/applications/twfakeopen.desktop",
                    "[Desktop Entry]\nType=Application\nName=Fake opener\nExec=" + Root() +
                        "/fakeopen.sh %u\nMimeType=inode/directory;\n");
  twtest::WriteFile(Root() + "/config/mimeapps.list", "[Default Applications]\ninode/directory=twfakeopen.desktop\n");
  const std::string out = Root() + "/out";
  ::mkdir(out.c_str(), 0700);
  const std::string archive = out + "/a.zip";
  ASSERT_TRUE(WriteZip(archive, {{"hello.txt", "hello"}}));
  const std::string name = WriteList({tw::Utf8ToWideLossy(archive)});
  // No session bus: the file manager's ShowItems is not there, so the folder is opened.
  Program& first = Start({"extracthere", name},
                         {"TW_REPORT_ELEMENTS=1", "DBUS_SESSION_BUS_ADDRESS=unix:path=" + Root() + "/no-bus"});
  const std::string window = WaitForWindow("^Extraction progress$");
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(WaitForLog(first, "element tiph.btn_ok"));
  ClickProgressElement(first, window, "btn_ok");
  ASSERT_TRUE(WaitExit(first)) << "the button releases the job and the program ends";
  for (int i = 0; i < 100 && !twtest::Exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(twtest::Exists(record)) << "the folder handler was not started";
  // The launcher hands a local folder over as its path.
  EXPECT_EQ(twtest::ReadFile(record), out + "\n");
  EXPECT_EQ(twtest::ReadFile(out + "/hello.txt"), "hello");
}

// "Contact support" where the contact page cannot be opened: a message box
// gives its address instead of a silent close, and its OK ends the program.
TEST_F(Verbs, ContactSupportThatCannotOpenThePageShowsItsAddress) {
  const std::string archive = Root() + "/empty.zip";
  twtest::WriteFile(archive, "");
  const std::string name = WriteList({tw::Utf8ToWideLossy(archive)});
  // No desktop entries at all, so nothing opens https pages, and only the
  // local file system, so nothing is looked up on the network.
  std::filesystem::create_directories(Root() + "/no-applications");
  Program& first = Start({"extracthere", name}, {"TW_REPORT_ELEMENTS=1", "GIO_USE_VFS=local",
                                                 "XDG_DATA_DIRS=" + Root() + "/no-applications"});
  const std::string window = WaitForWindow("^Extraction progress$");
  ASSERT_FALSE(window.empty()) << "no progress window";
  ASSERT_TRUE(WaitForLog(first, "element tiph.btn_help")) << "no failure view with its contact button";
  ClickProgressElement(first, window, "btn_help");
  ASSERT_TRUE(WaitForLog(first, "cannot open https://www.tollwickzip.com/contact"));
  ASSERT_TRUE(AnswerTip()) << "no message box with the address";
  ASSERT_TRUE(WaitExit(first)) << "the message box's OK releases the job and the program ends";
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
  const auto edit = PointIntoPasswordEdit(first);
  ASSERT_TRUE(edit);
  const auto geometry = WindowGeometry(WaitForWindow("^Enter the archive password$"));
  ASSERT_TRUE(geometry);
  // The red line of a refused password (its glyphs' cores as drawn): none
  // before the first try.
  const std::string shot = Root() + "/password.png";
  auto redPixels = [&] {
    EXPECT_TRUE(Screenshot(shot));
    return ColorPixels(shot, 0xF7, 0x3A, 0x3A, *geometry);
  };
  EXPECT_EQ(redPixels(), 0);
  EXPECT_TRUE(RunCapture({"/usr/bin/xdotool", "type", "--delay", "40", "wrong"}));
  EXPECT_TRUE(RunCapture({"/usr/bin/xdotool", "key", "Return"}));
  // The wrong one is refused: the red line appears and the dialog stays. The
  // check runs on a thread of the dialog; look again until it has answered.
  int red = 0;
  for (int tries = 0; tries < 80 && red < 20; ++tries) {
    if (tries) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    red = redPixels();
  }
  EXPECT_GE(red, 20) << "the wrong password was not refused with the red line";
  ASSERT_FALSE(WaitForWindow("^Enter the archive password$").empty());
  EXPECT_FALSE(twtest::Exists(Root() + "/secret.txt"));
  // The right one goes through.
  Click(edit->first + 10, edit->second);
  EXPECT_TRUE(RunCapture({"/usr/bin/xdotool", "key", "ctrl+a", "BackSpace"}));
  EXPECT_TRUE(RunCapture({"/usr/bin/xdotool", "type", "--delay", "40", "secret"}));
  EXPECT_TRUE(RunCapture({"/usr/bin/xdotool", "key", "Return"}));
  CloseFinishView(first, "^Extraction progress$");
  ASSERT_TRUE(WaitExit(first));
  EXPECT_EQ(twtest::ReadFile(Root() + "/secret.txt"), "the secret text");
  EXPECT_EQ(twtest::ReadFile(Root() + "/more.txt"), "more secret text");
}

// Escape in the password prompt ends that archive: nothing of it is left,
// neither its folders nor its files that need no password.
TEST_F(Verbs, ACancelledPasswordPromptLeavesNothing) {
  ::mkdir((Root() + "/src").c_str(), 0700);
  ::mkdir((Root() + "/src/dir").c_str(), 0700);
  ::mkdir((Root() + "/src/dir/sub").c_str(), 0700);
  ::mkdir((Root() + "/src/dir/sub/deeper").c_str(), 0700);
  twtest::WriteFile(Root() + "/src/dir/empty.txt", "");
  twtest::WriteFile(Root() + "/src/dir/secret.txt", "the secret text");
  const std::string archive = Root() + "/out/locked.7z";
  ::mkdir((Root() + "/out").c_str(), 0700);
  ASSERT_TRUE(twtest::RunProgram({"/usr/bin/7zz", "a", "-bso0", "-psecret", archive, Root() + "/src/dir"}));
  const std::string name = WriteList({tw::Utf8ToWideLossy(archive)});
  Program& first = Start({"extracthere", name}, {"TW_REPORT_ELEMENTS=1"});
  ASSERT_TRUE(PointIntoPasswordEdit(first));
  EXPECT_TRUE(RunCapture({"/usr/bin/xdotool", "key", "Escape"}));
  CloseFinishView(first, "^Extraction progress$");
  ASSERT_TRUE(WaitExit(first));
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(Root() + "/out")) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"locked.7z"});
}

// The dialog names both files whole, with their local times.
TEST_F(Verbs, ANameConflictIsAnsweredByAClick) {
  const std::string archive = Root() + "/new.zip";
  ASSERT_TRUE(WriteZip(archive, {{"notes.txt", "from the zip"}}));
  twtest::WriteFile(Root() + "/notes.txt", "mine");
  ASSERT_TRUE(twtest::RunProgram({"/usr/bin/touch", "-d", "2024-03-07 09:05:01", Root() + "/notes.txt"}));
  const std::string name = WriteList({tw::Utf8ToWideLossy(archive)});
  Program& first = Start({"extracthere", name}, {"TW_REPORT_ELEMENTS=1"});
  const std::string dialog = WaitForWindow("^File name conflict$");
  ASSERT_FALSE(dialog.empty());
  ASSERT_TRUE(WaitForLog(first, "element btn_file_replace "));
  EXPECT_EQ(ElementText(first, "head1_fileName"), std::string("notes.txt"));
  EXPECT_EQ(ElementText(first, "head2_fileName"), std::string("notes.txt"));
  EXPECT_EQ(ElementText(first, "head2_fileTime"), std::string("2024-3-7 9:5:1"));
  const std::optional<std::string> extractedTime = ElementText(first, "head1_fileTime");
  ASSERT_TRUE(extractedTime);
  EXPECT_TRUE(std::regex_match(*extractedTime, std::regex(R"(\d{4}-\d{1,2}-\d{1,2} \d{1,2}:\d{1,2}:\d{1,2})"))) << *extractedTime;
  auto geometry = WindowGeometry(dialog);
  ASSERT_TRUE(geometry);
  ClickElement(first, *geometry, "btn_file_replace");
  CloseFinishView(first, "^Extraction progress$");
  ASSERT_TRUE(WaitExit(first));
  EXPECT_EQ(twtest::ReadFile(Root() + "/notes.txt"), "from the zip");
  EXPECT_FALSE(twtest::Exists(Root() + "/notes_1.txt"));
}

// Compressed tars come out as their tree in one step, whatever compressor
// they went through; "extract to separate folders" names the folder without
// ".tar"; a 7z beside them is unchanged.
TEST_F(Verbs, ExtractHereCompressedTarsAnd7z) {
  const struct {
    const char* archive;
    const char* tarOption;
  } tars[] = {{"pack.tar.gz", "-z"},      {"pack.tgz", "-z"},  {"pack.tar.zst", "--zstd"},
              {"pack.tar.lz", "--lzip"},  {"pack.tar.Z", "-Z"}};
  for (const auto& t : tars) {
    SCOPED_TRACE(t.archive);
    const std::string folder = Root() + "/" + t.archive + ".d";
    ::mkdir(folder.c_str(), 0700);
    ::mkdir((folder + "/t").c_str(), 0700);
    twtest::WriteFile(folder + "/t/one.txt", std::string("one of ") + t.archive);
    ASSERT_TRUE(twtest::RunProgram(
        {"/usr/bin/tar", t.tarOption, "-cf", folder + "/" + t.archive, "-C", folder + "/t", "one.txt"}));
    std::filesystem::remove_all(folder + "/t");
    const std::string name = WriteList({tw::Utf8ToWideLossy(folder + "/" + t.archive)});
    Program& p = Start({"extracthere", name}, {"TW_REPORT_ELEMENTS=1"});
    CloseFinishView(p, "^Extraction progress$");
    ASSERT_TRUE(WaitExit(p));
    EXPECT_EQ(twtest::ReadFile(folder + "/one.txt"), std::string("one of ") + t.archive);
    EXPECT_FALSE(twtest::Exists(folder + "/pack.tar"));
  }
  ::mkdir((Root() + "/s").c_str(), 0700);
  twtest::WriteFile(Root() + "/s/two.txt", "two");
  ASSERT_TRUE(twtest::RunProgram({"/usr/bin/tar", "-cJf", Root() + "/s/pack.tar.xz", "-C", Root() + "/s", "two.txt"}));
  ASSERT_TRUE(twtest::RunProgram({"/usr/bin/7zz", "a", "-bso0", Root() + "/s/pack.7z", Root() + "/s/two.txt"}));
  std::filesystem::remove(Root() + "/s/two.txt");
  for (const char* archive : {"pack.tar.xz", "pack.7z"}) {
    SCOPED_TRACE(archive);
    const std::string name = WriteList({tw::Utf8ToWideLossy(Root() + "/s/" + archive)});
    Program& p = Start({"extractseparatefolder", name}, {"TW_REPORT_ELEMENTS=1"});
    CloseFinishView(p, "^Extraction progress$");
    ASSERT_TRUE(WaitExit(p));
  }
  EXPECT_EQ(twtest::ReadFile(Root() + "/s/pack/two.txt"), "two");
  EXPECT_EQ(twtest::ReadFile(Root() + "/s/pack(1)/two.txt"), "two");
}

// A bzip2 stream that holds no container a person unpacks gives the one
// file, byte for byte: a disk image, a document package.
TEST_F(Verbs, ExtractHereABzip2StreamOfADiskImageOrADocumentGivesTheOneFile) {
  const std::string folder = Root() + "/bz";
  ::mkdir(folder.c_str(), 0700);
  std::string image(3 << 20, '\x01');
  image[510] = '\x55';
  image[511] = '\xAA';
  twtest::WriteFile(folder + "/disk.img", image);
  ASSERT_TRUE(WriteZip(folder + "/report.docx", {{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", "<w/>"}}));
  const std::string report = twtest::ReadFile(folder + "/report.docx");
  for (const char* name : {"disk.img", "report.docx"}) {
    SCOPED_TRACE(name);
    const std::string file = folder + "/" + name;
    ASSERT_TRUE(twtest::RunProgram({"/usr/bin/bzip2", file}));
    ASSERT_FALSE(twtest::Exists(file));
    const std::string list = WriteList({tw::Utf8ToWideLossy(file + ".bz2")});
    Program& p = Start({"extracthere", list}, {"TW_REPORT_ELEMENTS=1"});
    CloseFinishView(p, "^Extraction progress$");
    ASSERT_TRUE(WaitExit(p));
  }
  EXPECT_EQ(twtest::ReadFile(folder + "/disk.img"), image);
  EXPECT_EQ(twtest::ReadFile(folder + "/report.docx"), report);
  std::vector<std::string> made;
  for (const auto& e : std::filesystem::directory_iterator(folder)) made.push_back(e.path().filename().string());
  std::sort(made.begin(), made.end());
  EXPECT_EQ(made, (std::vector<std::string>{"disk.img", "disk.img.bz2", "report.docx", "report.docx.bz2"}));
}

// The preview window of "previewzip": two files chosen with real clicks
// (the second with Ctrl held) are extracted beside the archive, and nothing
// else; the program ends with the job.
TEST_F(Verbs, PreviewExtractsTheTwoFilesChosenWithClicks) {
  const std::string folder = Root() + "/pv";
  ::mkdir(folder.c_str(), 0700);
  const std::string archive = folder + "/x.zip";
  std::vector<std::pair<std::string, std::string>> entries;
  for (const char* n : {"a.txt", "b.txt", "c.txt", "sub/d.txt"}) entries.emplace_back(n, std::string("text of ") + n);
  ASSERT_TRUE(WriteZip(archive, entries));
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
    selected = ColorPixels(shot, 0xDC, 0xEB, 0xFF);
  }
  EXPECT_GE(selected, 2 * 300 * 20) << "two selected rows";
  EXPECT_LT(selected, 3 * 500 * 30) << "not three";

  ClickElement(first, *geometry, "btn_file_Decompress_Preview");
  CloseFinishView(first, "^Extraction progress$");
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
  ASSERT_TRUE(WriteZip(archive, {{"only.txt", "only"}}));
  Program& first = Start({"doubleClickFile", archive}, {"TW_REPORT_ELEMENTS=1"});
  const std::string window = WaitForWindow("Archive preview");
  ASSERT_FALSE(window.empty()) << "no preview window";
  ASSERT_TRUE(WaitForLog(first, "element row:only.txt"));
  const auto geometry = WindowGeometry(window);
  ASSERT_TRUE(geometry);
  ClickElement(first, *geometry, "btn_close");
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
  // The refused command's tip holds the hand-over until it is answered.
  ASSERT_TRUE(AnswerTip()) << "no tip for the command naming no file";
  ASSERT_TRUE(WaitForLog(first, "an unknown verb was ignored"));
  EXPECT_TRUE(twtest::Exists(victim));
  EXPECT_TRUE(twtest::Exists(ListFolder() + name));
  EXPECT_EQ(Log(first).find("archive jobs:"), std::string::npos);
}

}  // namespace
}  // namespace e2e
