// The compress dialog in the real program: the home view's add-files button,
// the file chooser answered by typing a path, 7z chosen in the dialog's
// format list, a password typed twice, and the archive checked on disk with
// Debian's 7z.
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "tests/e2e/E2eSession.h"
#include "tests/support/TestFiles.h"

namespace e2e {
namespace {

using CompressDialogE2e = Session;

TEST_F(CompressDialogE2e, AddFilesChoose7zWithAPasswordAndTheArchiveIsOnDisk) {
  const std::string folder = Root() + "/work";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  twtest::WriteFile(folder + "/report.txt", std::string(20000, 'r'));
  Program& program = Start({}, {"TW_REPORT_ELEMENTS=1"});
  // The chooser: the path typed into its location entry, then its Open button.
  const std::string dialog = OpenCompressDialog(program, folder + "/report.txt");
  ASSERT_FALSE(dialog.empty()) << "no compress dialog";
  const auto dialogRect = WindowGeometry(dialog);
  ASSERT_TRUE(dialogRect);

  // Custom options, then 7z from the format list's drop-down (the second row).
  ClickElement(program, *dialogRect, "rd_param_custom");
  ASSERT_TRUE(WaitForLog(program, "element cbbx_compress_format "));
  const Rect format = Elements(program).at("cbbx_compress_format");
  const auto withoutDropDown = VisibleWindows();
  ClickElement(program, *dialogRect, "cbbx_compress_format");
  const std::string dropDown = WaitForNewWindow(withoutDropDown);
  ASSERT_FALSE(dropDown.empty()) << "the format list did not drop down";
  // The row is clicked once the list has drawn itself; the click closes it.
  const auto listRect = WindowGeometry(dropDown);
  ASSERT_TRUE(listRect);
  ASSERT_FALSE(WaitSettled(*listRect).empty()) << "the format list never held still";
  Click(dialogRect->left + format.CentreX(), dialogRect->top + format.bottom + 1 + 24 + 12);
  bool closed = false;
  for (int waited = 0; waited < 10000 && !closed; waited += 100) {
    closed = !VisibleWindows().count(dropDown);
    if (!closed) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(closed) << "the format list stayed open";

  // The password, typed twice.
  ClickElement(program, *dialogRect, "switch_password");
  ASSERT_TRUE(WaitForLog(program, "element add_password_again "));
  ClickElement(program, *dialogRect, "add_password");
  Type("s3cret");
  ClickElement(program, *dialogRect, "add_password_again");
  Type("s3cret");
  ClickElement(program, *dialogRect, "btn_file_compress");

  // The job writes the archive (into the new-folder "TollwickZip" of a fresh
  // installation's settings), and its end brings the main window back.
  const std::string archive = folder + "/TollwickZip/report.7z";
  for (int i = 0; i < 300 && !twtest::Exists(archive); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(twtest::Exists(archive)) << RunCapture({"/bin/ls", "-laR", folder}).value_or("");
  EXPECT_FALSE(WaitForMainWindow().empty());
  const auto listing = RunCapture({"/usr/bin/7z", "l", "-slt", "-ps3cret", archive}, 30000);
  ASSERT_TRUE(listing) << "7z cannot list the archive with the password";
  EXPECT_NE(listing->find("Type = 7z"), std::string::npos) << *listing;
  EXPECT_NE(listing->find("Path = report.txt"), std::string::npos) << *listing;
  EXPECT_NE(listing->find("Encrypted = +"), std::string::npos) << *listing;
  EXPECT_TRUE(RunCapture({"/usr/bin/7z", "t", "-ps3cret", archive}, 30000)) << "the password opens it";
  EXPECT_FALSE(RunCapture({"/usr/bin/7z", "t", "-pwrong", archive}, 30000)) << "another password does not";
}

}  // namespace
}  // namespace e2e
