// Browsing and extracting from the archive preview with real X input, on a
// bare screen and under a window manager: opening a folder leaves nothing
// chosen, so "Extract now" takes the whole archive (and only then may the
// archive go); a compressed tar is browsed and extracted as its tree, a disk
// image as its largest partition.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/TextCodec.h"
#include "tests/e2e/E2eSession.h"
#include "tests/e2e/WindowManager.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

class ArchivePreview : public Session, public ::testing::WithParamInterface<Desktop> {
 protected:
  void SetUp() override {
    Session::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (GetParam() == Desktop::Openbox) {
      ASSERT_TRUE(StartWindowManager()) << "openbox did not take the screen";
    }
  }
  // Files below the folder, relative and sorted.
  static std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      if (e.is_regular_file()) out.push_back(fs::relative(e.path(), folder).string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Screen point of a reported element of the window: its left part, where a
  // row's name is.
  std::pair<int, int> RowPoint(const Program& p, const std::string& window, const std::string& element) {
    const auto geometry = WindowGeometry(window);
    const auto elements = Elements(p);
    EXPECT_TRUE(geometry && elements.count(element)) << element;
    if (!geometry || !elements.count(element)) return {0, 0};
    const Rect r = elements.at(element);
    return {geometry->left + r.left + 60, geometry->top + r.CentreY()};
  }
  void DoubleClick(int x, int y) {
    MovePointer(x, y);
    EXPECT_TRUE(RunCapture({"/usr/bin/xdotool", "click", "--repeat", "2", "--delay", "80", "1"}));
  }
  // Pixels of the chosen rows' colour inside the window, once the screen
  // shows none or the deadline passed.
  int ChosenPixelsSettled(const std::string& window) {
    const auto geometry = WindowGeometry(window);
    if (!geometry) return -1;
    const std::string shot = Root() + "/screen.png";
    int chosen = -1;
    for (int tries = 0; tries < 20 && chosen != 0; ++tries) {
      if (tries) std::this_thread::sleep_for(std::chrono::milliseconds(250));
      if (!Screenshot(shot)) continue;
      chosen = ColorPixels(shot, 0xDC, 0xEB, 0xFF, *geometry);
    }
    return chosen;
  }
};

// The person's way: "extract to", tick "delete the archives", open the
// preview, go into a folder, press "Extract now". The row under the double
// click must not stay chosen in the folder it opened.
TEST_P(ArchivePreview, AFolderOpenedInThePreviewLeavesNothingChosenAndTheWholeArchiveComesOut) {
  const std::string folder = Root() + "/pv";
  const std::string src = folder + "/src";
  const std::vector<std::string> files = {"a-first/one.txt", "b-second/two.txt", "c-third/x/deep.txt",
                                          "c-third/y.txt", "d.txt", "e.txt"};
  for (const std::string& f : files) {
    fs::create_directories(fs::path(src + "/" + f).parent_path());
    twtest::WriteFile(src + "/" + f, "text of " + f);
  }
  const std::string archive = folder + "/tree.7z";
  ASSERT_TRUE(twtest::RunProgram({"/bin/sh", "-c", "cd \"$1\" && /usr/bin/7zz a -bso0 \"$2\" . >/dev/null", "sh", src,
                                  archive}));
  fs::remove_all(src);
  const std::string name = WriteList({tw::Utf8ToWideLossy(archive)});
  Program& first = Start({"extractto", name}, {"TW_REPORT_ELEMENTS=1"});
  const std::string window = WaitForWindow("^Extract files$");
  ASSERT_FALSE(window.empty()) << "no extract dialog";
  ASSERT_TRUE(WaitForLog(first, "element layout_file_preview "));
  auto geometry = WindowGeometry(window);
  ASSERT_TRUE(geometry);
  ClickElement(first, *geometry, "check_done_deletefile");
  ClickElement(first, *geometry, "layout_file_preview");
  ASSERT_TRUE(WaitForLog(first, "element row:c-third ")) << "the preview did not list the archive";

  // Row 2 of the root is "c-third"; row 2 inside it is "y.txt".
  const auto third = RowPoint(first, window, "row:c-third");
  DoubleClick(third.first, third.second);
  ASSERT_TRUE(WaitForLog(first, "element row:y.txt ")) << "the folder did not open";
  EXPECT_EQ(ChosenPixelsSettled(window), 0) << "a row of the opened folder shows as chosen";

  geometry = WindowGeometry(window);
  ASSERT_TRUE(geometry);
  ClickElement(first, *geometry, "btn_file_Decompress");
  CloseFinishView(first, "^Extraction progress$");
  ASSERT_TRUE(WaitExit(first));
  // Everything came out, into the "TollwickZip" folder beside the archive.
  std::vector<std::string> expected;
  for (const std::string& f : files) expected.push_back("TollwickZip/" + f);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FilesBelow(folder), expected) << "the whole archive, and the archive itself deleted after it";
}

// A compressed tar shows the tar's tree in the preview, not a ".tar", and
// "Extract now" writes that tree.
TEST_P(ArchivePreview, ACompressedTarIsPreviewedAndExtractedAsItsTree) {
  const std::string folder = Root() + "/tz";
  fs::create_directories(folder + "/in/proj/src");
  twtest::WriteFile(folder + "/in/proj/src/main.c", "int main() {}\n");
  twtest::WriteFile(folder + "/in/proj/README", "read me\n");
  const std::string archive = folder + "/pack.tar.xz";
  ASSERT_TRUE(twtest::RunProgram({"/usr/bin/tar", "-cJf", archive, "-C", folder + "/in", "proj"}));
  fs::remove_all(folder + "/in");
  const std::string name = WriteList({tw::Utf8ToWideLossy(archive)});
  Program& first = Start({"previewzip", name}, {"TW_REPORT_ELEMENTS=1"});
  const std::string window = WaitForWindow("Archive preview");
  ASSERT_FALSE(window.empty()) << "no preview window";
  ASSERT_TRUE(WaitForLog(first, "element row:proj ")) << "the preview did not show the tar's tree";
  EXPECT_EQ(Log(first).find("element row:pack.tar "), std::string::npos);
  const auto proj = RowPoint(first, window, "row:proj");
  DoubleClick(proj.first, proj.second);
  ASSERT_TRUE(WaitForLog(first, "element row:README ")) << "the tar's folder did not open";
  const auto geometry = WindowGeometry(window);
  ASSERT_TRUE(geometry);
  ClickElement(first, *geometry, "btn_file_Decompress_Preview");
  CloseFinishView(first, "^Extraction progress$");
  ASSERT_TRUE(WaitExit(first));
  EXPECT_EQ(FilesBelow(folder), (std::vector<std::string>{"TollwickZip/proj/README", "TollwickZip/proj/src/main.c",
                                                          "pack.tar.xz"}));
  EXPECT_EQ(twtest::ReadFile(folder + "/TollwickZip/proj/src/main.c"), "int main() {}\n");
}

// A disk image shows its largest partition's tree in the preview; a file
// chosen in it is all that "Extract now" writes.
TEST_P(ArchivePreview, ADiskImageIsPreviewedAsItsPartitionAndAChoiceExtractsJustThat) {
  const std::string folder = Root() + "/dmg";
  fs::create_directories(folder);
  // The archive tests' own maker writes the image (a FAT volume in a dmg).
  const std::string maker = twtest::SourceDir() + "/tests/fixtures/archive";
  ASSERT_TRUE(twtest::RunProgram({"/usr/bin/python3", "-c",
                                  "import sys; sys.path.insert(0, sys.argv[1]); import make_fixtures as m; "
                                  "m.disk_image(sys.argv[2])",
                                  maker, folder}));
  for (const std::string made : {"dmg", "volume.fat"}) fs::remove_all(folder + "/" + made);
  const std::string archive = folder + "/x.dmg";
  const std::string name = WriteList({tw::Utf8ToWideLossy(archive)});
  Program& first = Start({"previewzip", name}, {"TW_REPORT_ELEMENTS=1"});
  const std::string window = WaitForWindow("Archive preview");
  ASSERT_FALSE(window.empty()) << "no preview window";
  ASSERT_TRUE(WaitForLog(first, "element row:sub ")) << "the preview did not show the partition's tree";
  EXPECT_EQ(Log(first).find("element row:1.MS-DOS "), std::string::npos);
  const auto sub = RowPoint(first, window, "row:sub");
  DoubleClick(sub.first, sub.second);
  ASSERT_TRUE(WaitForLog(first, "element row:b.txt ")) << "the partition's folder did not open";
  const auto file = RowPoint(first, window, "row:b.txt");
  Click(file.first, file.second);
  const auto geometry = WindowGeometry(window);
  ASSERT_TRUE(geometry);
  ClickElement(first, *geometry, "btn_file_Decompress_Preview");
  CloseFinishView(first, "^Extraction progress$");
  ASSERT_TRUE(WaitExit(first));
  EXPECT_EQ(FilesBelow(folder), (std::vector<std::string>{"TollwickZip/sub/b.txt", "x.dmg"}));
}

INSTANTIATE_TEST_SUITE_P(Desktops, ArchivePreview, ::testing::Values(Desktop::Bare, Desktop::Openbox),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return DesktopName(info.param); });

}  // namespace
}  // namespace e2e
