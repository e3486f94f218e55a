// What the archive dialogs tell a person, with real X input: a read-only
// output folder leaves the extract dialog open, where a custom folder then
// takes the files; a failed extraction shows its reason on the progress
// window at each scale.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/TextCodec.h"
#include "tests/e2e/E2eSession.h"
#include "tests/support/TestFiles.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Root writes into any folder and reads any file: without these two
// capabilities the program meets a file's permissions as its owner does.
std::vector<std::string> AsOwner() {
  if (::geteuid() != 0) return {};
  return {"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search"};
}

// A zip of one text file, written with Python's zipfile.
void WriteZip(const std::string& archive, const std::string& name, const std::string& text) {
  ASSERT_TRUE(twtest::RunProgram({"/usr/bin/python3", "-c",
                                  "import sys, zipfile\n"
                                  "with zipfile.ZipFile(sys.argv[1], 'w') as z: z.writestr(sys.argv[2], sys.argv[3])\n",
                                  archive, name, text}));
}

// The files below the folder, relative, wherever the job put them.
std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), folder).string());
  return out;
}

using ArchiveMessages = Session;

// The tip says to choose another folder: the dialog is still there for it,
// and "Custom" with a writable folder extracts.
TEST_F(ArchiveMessages, AReadOnlyFolderLeavesTheDialogOpenForACustomFolder) {
  const std::string readOnly = Root() + "/ro";
  ASSERT_EQ(::mkdir(readOnly.c_str(), 0700), 0);
  WriteZip(readOnly + "/arch.zip", "a.txt", "text of a");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0555), 0);
  // In the home folder: the chooser takes "~/custom", a short path to type.
  const std::string custom = Root() + "/home/custom";
  ASSERT_EQ(::mkdir(custom.c_str(), 0700), 0);

  Program& program =
      Start({"extractto", WriteList({tw::Utf8ToWideLossy(readOnly + "/arch.zip")})}, {"TW_REPORT_ELEMENTS=1"}, AsOwner());
  const std::string dialog = WaitForWindow("^Extract files$");
  ASSERT_FALSE(dialog.empty()) << "no extract dialog";
  ASSERT_TRUE(WaitForLog(program, "element btn_file_Decompress "));
  auto rect = WindowGeometry(dialog);
  ASSERT_TRUE(rect);
  ClickElement(program, *rect, "btn_file_Decompress");
  ASSERT_TRUE(AnswerTip()) << "no tip about the folder";
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_TRUE(VisibleWindows().count(dialog)) << "the dialog closed with the tip";
  EXPECT_FALSE(WaitExit(program, 0)) << "the program ended";

  rect = WindowGeometry(dialog);
  ASSERT_TRUE(rect);
  ClickElement(program, *rect, "rd_path_auto");
  const auto before = VisibleWindows();
  ClickElement(program, *rect, "btn_fileDecompress_sel");
  const std::string chooser = WaitForNewWindow(before);
  ASSERT_FALSE(chooser.empty()) << "no folder chooser";
  ASSERT_TRUE(ChooseInFileChooser(chooser, "~/custom"));
  rect = WindowGeometry(dialog);
  ASSERT_TRUE(rect);
  ClickElement(program, *rect, "btn_file_Decompress");
  CloseFinishView(program, "^Extraction progress$");
  ASSERT_TRUE(WaitExit(program));
  const std::vector<std::string> files = FilesBelow(custom);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(fs::path(files[0]).filename(), "a.txt");
  EXPECT_EQ(twtest::ReadFile(custom + "/" + files[0]), "text of a");
  EXPECT_EQ(FilesBelow(readOnly), std::vector<std::string>{"arch.zip"});
  ::chmod(readOnly.c_str(), 0700);
}

class FailureLine : public Session, public ::testing::WithParamInterface<int> {};

// The reason of a failure ends its line: the line wraps, so it shows whole
// above the button, at each scale.
TEST_P(FailureLine, TheReasonOfAFailedExtractionShows) {
  const int scale = GetParam();
  const std::string folder = Root() + "/bad";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  const std::string archive = folder + "/unreadable.zip";
  WriteZip(archive, "a.txt", "text of a");
  ASSERT_EQ(::chmod(archive.c_str(), 0), 0);
  std::vector<std::string> env = {"TW_REPORT_ELEMENTS=1"};
  if (scale != 100) env.push_back("GDK_DPI_SCALE=" + std::to_string(scale / 100.0));
  Program& program = Start({"extracthere", WriteList({tw::Utf8ToWideLossy(archive)})}, env, AsOwner());
  const std::string window = WaitForWindow("^Extraction progress$");
  ASSERT_FALSE(window.empty()) << "no progress window";
  ASSERT_TRUE(WaitForLog(program, "element tiph.btn_help ")) << "no failure shown";
  const std::optional<std::string> text = ElementText(program, "tiph.tv_dlg_done_describe");
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->starts_with("Extraction failed: ")) << *text;
  EXPECT_TRUE(text->ends_with(": Permission denied")) << *text;

  const auto geometry = WindowGeometry(window);
  ASSERT_TRUE(geometry);
  const auto elements = Elements(program);
  const Rect describe = elements.at("tiph.tv_dlg_done_describe");
  const Rect help = elements.at("tiph.btn_help");
  // One line of its 12-pixel font is 15 pixels high: the message takes two,
  // above the button, inside the window.
  EXPECT_GE(describe.bottom - describe.top, 24 * scale / 100) << "one line only";
  EXPECT_LE(describe.bottom, help.top);
  EXPECT_LE(geometry->left + describe.right, geometry->right);
  const std::string shot = Root() + "/failure.png";
  ASSERT_TRUE(Screenshot(shot));
  const Rect below = OnScreen({describe.left, describe.top + 16 * scale / 100, describe.right, describe.bottom}, *geometry);
  EXPECT_GT(ColorPixels(shot, 0xF7, 0x38, 0x38, below), 5) << "nothing drawn below the first line";

  ClickProgressElement(program, window, "btn_close");
  ASSERT_TRUE(WaitExit(program));
  ::chmod(archive.c_str(), 0600);
}

INSTANTIATE_TEST_SUITE_P(Scales, FailureLine, ::testing::Values(100, 150, 200));

}  // namespace
}  // namespace e2e
