// The compress dialog in the real program: the home view's add-files button,
// the file chooser answered by typing a path, 7z chosen in the dialog's
// format list, a password typed twice, and the archive checked on disk with
// Debian's 7z.
#include <sys/stat.h>

#include <chrono>
#include <set>
#include <sstream>
#include <thread>

#include "tests/e2e/E2eSession.h"
#include "tests/support/TestFiles.h"

namespace e2e {
namespace {

class CompressDialogE2e : public Session {
 protected:
  std::set<std::string> VisibleWindows() {
    std::set<std::string> ids;
    if (auto out = RunCapture({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", ".*"}, 3000)) {
      std::istringstream lines(*out);
      for (std::string id; lines >> id;) ids.insert(id);
    }
    return ids;
  }
  // A window that was not visible before, waited for.
  std::string WaitForNewWindow(const std::set<std::string>& before, int timeoutMs = 30000) {
    for (int waited = 0; waited < timeoutMs; waited += 200) {
      for (const auto& id : VisibleWindows()) {
        if (!before.count(id)) return id;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return {};
  }
  void Key(const std::string& keys) { EXPECT_TRUE(RunCapture({"/usr/bin/xdotool", "key", "--clearmodifiers", keys})); }
  // The region of the screen as it looks now.
  std::string Look(const Rect& region) {
    const std::string shot = Root() + "/look.png";
    return Screenshot(shot) ? RegionPixels(shot, region) : std::string();
  }
  // Waits until the region differs from `before` and holds still for one
  // more look (a window that draws in steps has finished); the last look, or
  // empty at the deadline. An empty `before` waits only for stillness.
  std::string WaitSettled(const Rect& region, const std::string& before = {}, int timeoutMs = 10000) {
    std::string last;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
      std::string now = Look(region);
      if (!now.empty() && now != before && now == last) return now;
      last = std::move(now);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
  }
  void Type(const std::string& text) {
    EXPECT_TRUE(RunCapture({"/usr/bin/xdotool", "type", "--clearmodifiers", "--delay", "30", text}, 30000));
  }
};

TEST_F(CompressDialogE2e, AddFilesChoose7zWithAPasswordAndTheArchiveIsOnDisk) {
  const std::string folder = Root() + "/work";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  twtest::WriteFile(folder + "/report.txt", std::string(20000, 'r'));
  Program& program = Start({}, {"TW_REPORT_ELEMENTS=1"});
  const std::string main = WaitForMainWindow();
  ASSERT_FALSE(main.empty());
  ASSERT_TRUE(WaitForLog(program, "element file_compress_handle"));
  const auto mainRect = WindowGeometry(main);
  ASSERT_TRUE(mainRect);

  // The chooser: the path typed into its location entry, then its Open
  // button (bottom right; Return may go to the entry's completion first).
  const auto before = VisibleWindows();
  ClickElement(program, *mainRect, "file_compress_handle");
  const std::string chooser = WaitForNewWindow(before);
  ASSERT_FALSE(chooser.empty()) << "no file chooser";
  const auto chooserRect = WindowGeometry(chooser);
  ASSERT_TRUE(chooserRect);
  // Keys typed before the chooser has drawn itself, or before its location
  // entry is up, are lost on a busy machine: the path goes in only once the
  // entry has appeared on the screen. Ctrl+L is pressed again when nothing
  // changed (the key was lost); a path that still went wrong makes the
  // chooser say the folder does not exist, which Return dismisses.
  std::string dialog;
  for (int attempt = 0; attempt < 3 && dialog.empty(); ++attempt) {
    MovePointer(chooserRect->CentreX(), chooserRect->CentreY());
    if (attempt > 0) Key("Return");
    const std::string drawn = WaitSettled(*chooserRect);
    ASSERT_FALSE(drawn.empty()) << "the chooser never held still";
    bool located = false;
    for (int press = 0; press < 5 && !located; ++press) {
      Key("ctrl+l");
      located = !WaitSettled(*chooserRect, drawn, 5000).empty();
    }
    ASSERT_TRUE(located) << "the location entry never appeared";
    Key("ctrl+a");
    Type(folder + "/report.txt");
    // The typed keys come before the click in the display's queue.
    Click(chooserRect->right - 50, chooserRect->bottom - 23);
    dialog = WaitForWindow("^Compress files$", 15000);
  }
  ASSERT_FALSE(dialog.empty()) << "no compress dialog";
  ASSERT_TRUE(WaitForLog(program, "element btn_file_compress"));
  const auto dialogRect = WindowGeometry(dialog);
  ASSERT_TRUE(dialogRect);

  // Custom options, then 7z from the format list's drop-down (the second row).
  ClickElement(program, *dialogRect, "rd_param_custom");
  ASSERT_TRUE(WaitForLog(program, "element cbbx_compress_format ", 10000));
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
  ASSERT_TRUE(WaitForLog(program, "element add_password_again ", 10000));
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
