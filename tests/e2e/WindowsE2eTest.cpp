// The program's windows as a person meets them, each flow with and without a
// window manager: the settings dialog opened from the caption menu fits on
// the screen and saves on Enter; a verb's job leaves a main window the user
// has open, and the program running; the result of "Compress now" stays
// above the main window that comes back; the single-archive extract dialog
// opens in the middle of the screen and stays on it.
#include <sys/stat.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/TextCodec.h"
#include "tests/e2e/E2eSession.h"
#include "tests/support/TestFiles.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

struct Setup {
  bool windowManager;
  int scale;
};

std::string SetupName(const ::testing::TestParamInfo<Setup>& info) {
  return std::string(info.param.windowManager ? "Openbox" : "NoWm") + std::to_string(info.param.scale);
}

class Windows : public Session, public ::testing::WithParamInterface<Setup> {
 protected:
  void SetUp() override {
    Session::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (GetParam().windowManager) {
      ASSERT_TRUE(StartWindowManager()) << "openbox did not start (scripts/setup installs it)";
    }
  }
  std::vector<std::string> Env() const {
    std::vector<std::string> env = {"TW_REPORT_ELEMENTS=1"};
    if (GetParam().scale != 100) env.push_back("GDK_DPI_SCALE=" + std::to_string(GetParam().scale / 100.0));
    return env;
  }
  int Scaled(int value) const { return value * GetParam().scale / 100; }
  Rect Screen() {
    Rect screen{0, 0, 1600, 1000};
    if (auto out = RunCapture({"/usr/bin/xdotool", "getdisplaygeometry"})) {
      std::istringstream(*out) >> screen.right >> screen.bottom;
    }
    return screen;
  }
  void ExpectOnScreen(const Rect& r) {
    const Rect screen = Screen();
    EXPECT_GE(r.left, screen.left);
    EXPECT_GE(r.top, screen.top);
    EXPECT_LE(r.right, screen.right);
    EXPECT_LE(r.bottom, screen.bottom);
  }
  // The settings file as text (it is written as UTF-16LE).
  std::string Settings() {
    const std::string path = Root() + "/data/TWZip/config.ini";
    std::string text = twtest::Exists(path) ? twtest::ReadFile(path) : "";
    std::erase(text, '\0');
    return text;
  }
  bool WaitForSettings(const std::string& line, int timeoutMs = twtest::kHangLimitMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Settings().find(line) == std::string::npos) {
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
  }
};

// A zip of one text file, written with Python's zipfile.
void WriteZip(const std::string& archive, const std::string& name, const std::string& text) {
  ASSERT_TRUE(twtest::RunProgram({"/usr/bin/python3", "-c",
                                  "import sys, zipfile\n"
                                  "with zipfile.ZipFile(sys.argv[1], 'w') as z: z.writestr(sys.argv[2], sys.argv[3])\n",
                                  archive, name, text}));
}

using SettingsDialog = Windows;

TEST_P(SettingsDialog, OpensFromTheMenuFitsOnTheScreenAndEnterSaves) {
  Program& program = Start({}, Env());
  const std::string main = WaitForMainWindow();
  ASSERT_FALSE(main.empty());
  ASSERT_TRUE(WaitForLog(program, "element btn_menu"));
  const auto mainRect = WindowGeometry(main);
  ASSERT_TRUE(mainRect);
  const auto before = VisibleWindows();
  ClickElement(program, *mainRect, "btn_menu");
  const std::string menu = WaitForNewWindow(before);
  ASSERT_FALSE(menu.empty()) << "no caption menu";
  const auto menuRect = WindowGeometry(menu);
  ASSERT_TRUE(menuRect);
  // "Preferences", the first row below the menu's border and padding.
  Click(menuRect->CentreX(), menuRect->top + 5 + Scaled(15));

  const std::string settings = WaitForWindow("^Settings$");
  ASSERT_FALSE(settings.empty()) << "no settings dialog";
  ASSERT_TRUE(WaitForLog(program, "element btn_set_ok"));
  const auto rect = WindowGeometry(settings);
  ASSERT_TRUE(rect);
  ExpectOnScreen(*rect);
  const auto elements = Elements(program);
  ASSERT_TRUE(elements.count("btn_set_ok") && elements.count("rd_direct_uncompress"));
  EXPECT_LE(rect->top + elements.at("btn_set_ok").bottom, rect->bottom) << "OK lies below the window";

  // A fresh installation previews on double-click: extract instead, and Enter saves.
  ClickElement(program, *rect, "rd_direct_uncompress");
  Key("Return");
  EXPECT_TRUE(WaitForSettings("doubleclickfile=0")) << Settings();
  EXPECT_TRUE(WaitForWindowGone(settings)) << "the dialog ends once saved";
}

INSTANTIATE_TEST_SUITE_P(Screens, SettingsDialog,
                         ::testing::Values(Setup{false, 100}, Setup{false, 150}, Setup{true, 100}, Setup{true, 150}),
                         SetupName);

using VerbWhileOpen = Windows;

TEST_P(VerbWhileOpen, TheUsersMainWindowStaysAndTheProgramRunsOn) {
  Program& first = Start({}, Env());
  const std::string main = WaitForMainWindow();
  ASSERT_FALSE(main.empty());
  const std::string archive = Root() + "/a.zip";
  WriteZip(archive, "hello.txt", "hello from the zip");
  Program& later = Start({"extracthere", WriteList({tw::Utf8ToWideLossy(archive)})});
  ASSERT_TRUE(WaitExit(later)) << "the later instance hands over and ends";
  const std::string progress = WaitForWindow("^Extraction progress$");
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(VisibleWindows().count(main)) << "the main window was hidden by the verb";
  CloseFinishView(first, "^Extraction progress$");
  ASSERT_TRUE(WaitForWindowGone(progress));
  EXPECT_EQ(twtest::ReadFile(Root() + "/hello.txt"), "hello from the zip");
  EXPECT_FALSE(WaitExit(first, 3000)) << "the program ended with the job";
  EXPECT_TRUE(VisibleWindows().count(main));
}

INSTANTIATE_TEST_SUITE_P(Screens, VerbWhileOpen, ::testing::Values(Setup{false, 100}, Setup{true, 100}), SetupName);

using CompressResult = Windows;

TEST_P(CompressResult, TheFinishViewStaysAboveTheMainWindowThatComesBack) {
  const std::string folder = Root() + "/work";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  twtest::WriteFile(folder + "/report.txt", std::string(20000, 'r'));
  Program& program = Start({}, Env());
  const std::string main = WaitForMainWindow();
  ASSERT_FALSE(main.empty());
  const std::string dialog = OpenCompressDialog(program, folder + "/report.txt");
  ASSERT_FALSE(dialog.empty()) << "no compress dialog";
  const auto dialogRect = WindowGeometry(dialog);
  ASSERT_TRUE(dialogRect);
  ClickElement(program, *dialogRect, "btn_file_compress");

  const std::string progress = WaitForWindow("^Compression progress$");
  ASSERT_FALSE(progress.empty());
  ASSERT_TRUE(WaitForLog(program, "element tiph.tv_dlg_done_describe")) << "no finish view";
  ASSERT_FALSE(WaitForMainWindow().empty()) << "the main window comes back after the job";
  EXPECT_TRUE(twtest::Exists(folder + "/TollwickZip/report.zip"));
  // The window manager may restack a moment after the main window is mapped.
  std::optional<bool> above;
  for (const auto end = Clock::now() + std::chrono::seconds(15); Clock::now() < end;) {
    above = IsAbove(progress, main);
    if (above == false) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    else break;
  }
  ASSERT_TRUE(above.has_value()) << "the two windows are not in the stacking list";
  EXPECT_TRUE(*above) << "the main window covers the result";
  CloseFinishView(program, "^Compression progress$");
  EXPECT_TRUE(WaitForWindowGone(progress));
}

INSTANTIATE_TEST_SUITE_P(Screens, CompressResult, ::testing::Values(Setup{false, 100}, Setup{true, 100}), SetupName);

using ExtractDialog = Windows;

TEST_P(ExtractDialog, OneArchiveOpensInTheMiddleAndStaysOnTheScreen) {
  const std::string archive = Root() + "/a.zip";
  WriteZip(archive, "hello.txt", "hello");
  Program& program = Start({"extractto", WriteList({tw::Utf8ToWideLossy(archive)})}, Env());
  const std::string dialog = WaitForWindow("^Extract files$");
  ASSERT_FALSE(dialog.empty());
  ASSERT_TRUE(WaitForLog(program, "element layout_file_preview"));
  const auto rect = WindowGeometry(dialog);
  ASSERT_TRUE(rect);
  const Rect screen = Screen();
  ExpectOnScreen(*rect);
  EXPECT_NEAR(rect->CentreX(), screen.CentreX(), 2);
  EXPECT_NEAR(rect->CentreY(), screen.CentreY(), 2);

  // The file list opens below, and the window stays on the screen.
  ClickElement(program, *rect, "layout_file_preview");
  std::optional<Rect> open;
  for (const auto end = Clock::now() + std::chrono::seconds(10); Clock::now() < end;) {
    open = WindowGeometry(dialog);
    if (open && open->bottom - open->top > rect->bottom - rect->top) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(open);
  EXPECT_GT(open->bottom - open->top, rect->bottom - rect->top) << "the file list did not open";
  ExpectOnScreen(*open);
}

INSTANTIATE_TEST_SUITE_P(Screens, ExtractDialog,
                         ::testing::Values(Setup{false, 100}, Setup{false, 150}, Setup{true, 100}, Setup{true, 150}),
                         SetupName);

}  // namespace
}  // namespace e2e
