// The main window on a person's screen, in the real program. Started by a
// verb with a file the page refuses, the tip that lists it stands over the
// window with one mask, on the window, and the loading dialog has gone
// (under openbox at 100, 150 and 200 %, and bare). A text scale that makes
// the window larger than a bare screen leaves it fitted to the screen.
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/base/TextCodec.h"
#include "tests/app/modules/imagegif/gif/GifSamples.h"
#include "tests/e2e/E2eSession.h"
#include "tests/support/TestFiles.h"

namespace e2e {
namespace {

struct Setup {
  Desktop desktop;
  int scale;
};

std::string SetupName(const ::testing::TestParamInfo<Setup>& info) {
  return DesktopName(info.param.desktop) + std::to_string(info.param.scale);
}

struct ShownWindow {
  std::string id;
  std::string name;
  Rect rect;
};

Rect ScreenRect() {
  Rect screen{0, 0, 1600, 1000};
  if (auto out = RunCapture({"/usr/bin/xdotool", "getdisplaygeometry"})) {
    std::istringstream(*out) >> screen.right >> screen.bottom;
  }
  return screen;
}

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

class MainWindowE2e : public Session, public ::testing::WithParamInterface<Setup> {
 protected:
  void SetUp() override {
    Session::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (GetParam().desktop == Desktop::Openbox) {
      ASSERT_TRUE(StartWindowManager()) << "openbox did not take the screen";
    }
  }
  std::vector<std::string> Env() const {
    std::vector<std::string> env = {"TW_REPORT_ELEMENTS=1"};
    if (GetParam().scale != 100) env.push_back("GDK_DPI_SCALE=" + std::to_string(GetParam().scale / 100.0));
    return env;
  }
  // The program's own visible windows (a window manager's frames are not).
  std::vector<ShownWindow> ProgramWindows(const Program& p) {
    std::vector<ShownWindow> shown;
    const auto ids =
        RunCapture({"/usr/bin/xdotool", "search", "--onlyvisible", "--pid", std::to_string(p.pid)}, 3000);
    std::istringstream lines(ids.value_or(""));
    for (std::string id; lines >> id;) {
      std::string name = RunCapture({"/usr/bin/xdotool", "getwindowname", id}, 3000).value_or("");
      while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
      if (const auto rect = WindowGeometry(id)) shown.push_back({id, name, *rect});
    }
    return shown;
  }
};

TEST_P(MainWindowE2e, AVerbsRefusedFileIsListedOverOneMaskOnTheWindowWithoutTheLoadingDialog) {
  const std::string folder = Root() + "/work";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  twtest::WriteFile(folder + "/clip.gif", twtest::MakeGifSample({120, 80, 7, 3, false}));
  twtest::WriteFile(folder + "/notes.txt", "not a picture");
  const std::string before = Root() + "/before.png";
  ASSERT_TRUE(Screenshot(before));
  Program& program = Start({"compressgif", WriteList({tw::Utf8ToWideLossy(folder + "/clip.gif"),
                                                      tw::Utf8ToWideLossy(folder + "/notes.txt")})},
                           Env());
  const std::string tip = WaitForWindow("^Tip$");
  ASSERT_FALSE(tip.empty()) << "no tip for the refused file";
  const std::string main = WaitForMainWindow();
  ASSERT_FALSE(main.empty());
  const auto tipRect = WindowGeometry(tip);
  ASSERT_TRUE(tipRect);
  ASSERT_FALSE(WaitSettled(*tipRect).empty());
  const auto mainRect = WindowGeometry(main);
  ASSERT_TRUE(mainRect);

  int masks = 0;
  for (const ShownWindow& w : ProgramWindows(program)) {
    EXPECT_EQ(w.name.rfind("Reading files", 0), std::string::npos) << "the loading dialog stays behind the tip";
    if (!w.name.empty()) continue;  // the main window, the tip
    ++masks;
    EXPECT_TRUE(Inside(w.rect, *mainRect)) << "a mask at " << w.rect.left << "," << w.rect.top << " "
                                           << w.rect.right - w.rect.left << "x" << w.rect.bottom - w.rect.top
                                           << " beside the window";
  }
  EXPECT_EQ(masks, 1) << "one mask over the window";

  // On the screen: beside the window nothing was drawn (a mask or a dialog
  // left at the screen's corner would be).
  const std::string shot = Root() + "/tip.png";
  ASSERT_TRUE(Screenshot(shot));
  const Rect screen = ScreenRect();
  const Rect beside[] = {{0, 0, screen.right, mainRect->top - 10},
                         {0, 0, mainRect->left - 10, screen.bottom},
                         {mainRect->right + 10, 0, screen.right, screen.bottom},
                         {0, mainRect->bottom + 10, screen.right, screen.bottom}};
  for (const Rect& r : beside) {
    if (r.right - r.left < 10 || r.bottom - r.top < 10) continue;
    EXPECT_EQ(RegionPixels(shot, r), RegionPixels(before, r))
        << "drawn beside the window in " << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
  }

  // Confirmed, the tip goes and the accepted file is listed.
  MovePointer(tipRect->CentreX(), tipRect->CentreY());
  Key("Return");
  EXPECT_TRUE(WaitForWindowGone(tip));
  EXPECT_TRUE(WaitForRows(program, "lv_gif", "name", 1));
}

INSTANTIATE_TEST_SUITE_P(Screens, MainWindowE2e,
                         ::testing::Values(Setup{Desktop::Openbox, 100}, Setup{Desktop::Openbox, 150},
                                           Setup{Desktop::Openbox, 200}, Setup{Desktop::Bare, 100}),
                         SetupName);

// Without a window manager nothing else fits a window that a text scale of
// 200 % makes 2112x1280 on a 1600x1000 screen: the program does, so its
// caption buttons and its bottom bar are on the screen.
using MainWindowFitE2e = Session;

TEST_F(MainWindowFitE2e, AWindowLargerThanABareScreenIsFittedToIt) {
  Program& program = Start({}, {"TW_REPORT_ELEMENTS=1", "GDK_DPI_SCALE=2"});
  const std::string main = WaitForMainWindow();
  ASSERT_FALSE(main.empty());
  ASSERT_TRUE(WaitForLog(program, "element btn_close "));
  const Rect screen = ScreenRect();
  const auto rect = WindowGeometry(main);
  ASSERT_TRUE(rect);
  EXPECT_TRUE(Inside(*rect, screen)) << "window " << rect->left << "," << rect->top << "-" << rect->right << ","
                                     << rect->bottom;
  // The close button answers a click where it is drawn.
  ClickElement(program, *rect, "btn_close");
  EXPECT_FALSE(WaitForWindow("^Tip$").empty()) << "the close button is not on the screen";
}

}  // namespace
}  // namespace e2e
