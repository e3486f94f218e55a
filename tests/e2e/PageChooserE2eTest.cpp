// The pages in the real program, as a person meets them. The file chooser
// opens in the home folder, where a typed path adds the file, and the next
// one opens where the last choice was made, so a bare name typed there is
// found; the added files then come out of a run on disk. A spin button
// shows its glyph and tooltip. Each once without a window manager, once
// under openbox.
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "platform/base/TextCodec.h"
#include "tests/app/modules/imagegif/gif/GifSamples.h"
#include "tests/e2e/E2eSession.h"
#include "tests/support/TestFiles.h"

namespace e2e {
namespace {

class PageChooserE2e : public Session {
 protected:
  // The page's add button (the main window read afresh: a window manager
  // may move it); the chooser that opens for it.
  std::string OpenChooser(const Program& p) {
    const auto mainRect = WindowGeometry(WaitForMainWindow());
    if (!mainRect) return {};
    const auto before = VisibleWindows();
    ClickElement(p, *mainRect, "btn_add");
    return WaitForNewWindow(before);
  }
  // On a busy machine the location's completion may land after the typed
  // keys and name another file ("three.gifree.gif") or another folder: the
  // path is typed again in a new chooser, which opens where the first did.
  bool AddListed(const Program& p, const std::string& typed, size_t rows) {
    return PickUntilListed(p, [&] { return OpenChooser(p); }, typed, "lv_gif", "name", rows);
  }

  void AddTypedPathsAndRun() {
    // In the home folder, where the first chooser opens: short typed names
    // leave the location's completion no room to swallow keys.
    const std::string folder = Root() + "/home/work";
    ::mkdir((Root() + "/home").c_str(), 0700);
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    for (const char* name : {"one.gif", "two.gif", "three.gif"})
      twtest::WriteFile(folder + "/" + name, twtest::MakeGifSample({64, 48, 7, 3, false}));
    // The page is open with one file when the others are added.
    Program& program = Start({"compressgif", WriteList({tw::Utf8ToWideLossy(folder + "/one.gif")})},
                             {"TW_REPORT_ELEMENTS=1"});
    ASSERT_FALSE(WaitForMainWindow().empty());
    ASSERT_TRUE(WaitForLog(program, "element btn_add "));
    ASSERT_TRUE(WaitForRows(program, "lv_gif", "name", 1));
    // A path from the home folder: found only when the chooser opens there
    // (it once opened in "Recent", where a typed path is not taken).
    ASSERT_TRUE(AddListed(program, "work/two.gif", 2)) << "the chooser did not take the typed path";
    // A bare name: found only when the chooser opens where the last choice was made.
    ASSERT_TRUE(AddListed(program, "three.gif", 3)) << "the chooser did not take the typed name";
    const auto rect = WindowGeometry(WaitForMainWindow());
    ASSERT_TRUE(rect);
    ClickElement(program, *rect, "btn_convert");
    std::string two, three;
    for (int i = 0; i < 300 && (two.empty() || three.empty()); ++i) {
      two = PageOutputOf(folder, "two", "gif");
      three = PageOutputOf(folder, "three", "gif");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_FALSE(two.empty()) << RunCapture({"/bin/ls", "-laR", folder}).value_or("");
    EXPECT_FALSE(three.empty()) << "the bare name added no file";
  }
};

// The GIF page's spin button on screen: a grey chevron (no longer a blue
// square), and resting the pointer on it brings up its tooltip window.
class PageButtonsE2e : public Session {
 protected:
  void SpinButtonShowsItsGlyphAndTip() {
    const std::string folder = Root() + "/work";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    twtest::WriteFile(folder + "/one.gif", twtest::MakeGifSample({64, 48, 7, 3, false}));
    Program& program = Start({"compressgif", WriteList({tw::Utf8ToWideLossy(folder + "/one.gif")})},
                             {"TW_REPORT_ELEMENTS=1"});
    const auto window = WindowGeometry(WaitForMainWindow());
    ASSERT_TRUE(window);
    ASSERT_TRUE(WaitForLog(program, "element btn_wantpixel_up "));
    ASSERT_TRUE(WaitForNoMask(program)) << "the loading dialog stays";
    const Rect onScreen = OnScreen(Elements(program).at("btn_wantpixel_up"), *window);
    const std::string shot = Root() + "/spin.png";
    ASSERT_FALSE(WaitSettled(onScreen).empty());
    ASSERT_TRUE(Screenshot(shot));
    EXPECT_EQ(ColorPixels(shot, 0x01, 0x7F, 0xFF, onScreen), 0) << "a plain blue square";
    // The chevron's smoothed line: pixels that are not the edit's white.
    const int area = (onScreen.right - onScreen.left) * (onScreen.bottom - onScreen.top);
    EXPECT_LT(ColorPixels(shot, 0xFF, 0xFF, 0xFF, onScreen), area - 6) << "no chevron";
    const auto before = VisibleWindows();
    MovePointer(onScreen.CentreX(), onScreen.CentreY());
    MovePointer(onScreen.CentreX() + 1, onScreen.CentreY());
    EXPECT_FALSE(WaitForNewWindow(before).empty()) << "no tooltip over the spin button";
  }
};

TEST_F(PageButtonsE2e, SpinButtonGlyphAndTipWithoutAWindowManager) { SpinButtonShowsItsGlyphAndTip(); }

TEST_F(PageButtonsE2e, SpinButtonGlyphAndTipUnderOpenbox) {
  ASSERT_TRUE(StartWindowManager()) << "openbox did not take the screen";
  SpinButtonShowsItsGlyphAndTip();
}

TEST_F(PageChooserE2e, TypedPathsAddFilesWithoutAWindowManager) { AddTypedPathsAndRun(); }

TEST_F(PageChooserE2e, TypedPathsAddFilesUnderOpenbox) {
  ASSERT_TRUE(StartWindowManager()) << "openbox did not take the screen";
  AddTypedPathsAndRun();
}

}  // namespace
}  // namespace e2e
