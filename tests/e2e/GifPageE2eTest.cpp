// The GIF page in the real program: the "compressgif" verb with two GIFs,
// a click on the start button, the summary tip on screen and the outputs
// checked by gifsicle; once without a window manager, once under openbox.
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "platform/base/TextCodec.h"
#include "tests/app/modules/imagegif/gif/GifSamples.h"
#include "tests/e2e/E2eSession.h"
#include "tests/support/TestFiles.h"

namespace e2e {
namespace {

class GifPageE2e : public Session {
 protected:
  void CompressTwoGifs() {
    const std::string folder = Root() + "/work";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    twtest::WriteFile(folder + "/one.gif", twtest::MakeGifSample({120, 80, 7, 4, false}));
    twtest::WriteFile(folder + "/two.gif", twtest::MakeGifSample({64, 64, 7, 2, true}));
    const std::string list =
        WriteList({tw::Utf8ToWideLossy(folder + "/one.gif"), tw::Utf8ToWideLossy(folder + "/two.gif")});
    Program& program = Start({"compressgif", list}, {"TW_REPORT_ELEMENTS=1"});
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(WaitForLog(program, "element btn_convert "));
    ASSERT_TRUE(WaitForRows(program, "lv_gif", "btn_lvstart", 2)) << "the files were not all listed";
    // A start before the analyses end is fine: missions wait for their item's.
    const auto rect = WindowGeometry(main);
    ASSERT_TRUE(rect);
    ClickElement(program, *rect, "btn_convert");

    std::string one, two;
    for (int i = 0; i < 300 && (one.empty() || two.empty()); ++i) {
      one = PageOutputOf(folder, "one", "gif");
      two = PageOutputOf(folder, "two", "gif");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(one.empty()) << RunCapture({"/bin/ls", "-laR", folder}).value_or("");
    ASSERT_FALSE(two.empty());
    // The summary tip shows once both missions ended.
    const std::string tip = WaitForWindow("^Tip$");
    EXPECT_FALSE(tip.empty()) << "no summary";

    const auto info = RunCapture({"/usr/bin/gifsicle", "--info", one, two}, 10000);
    ASSERT_TRUE(info);
    EXPECT_NE(info->find("4 images"), std::string::npos) << *info;
    EXPECT_NE(info->find("logical screen 60x40"), std::string::npos) << *info;
    EXPECT_NE(info->find("2 images"), std::string::npos) << *info;
    EXPECT_NE(info->find("logical screen 32x32"), std::string::npos) << *info;
    EXPECT_NE(info->find("transparent"), std::string::npos) << *info;

    const std::string shot = Root() + "/summary.png";
    ASSERT_TRUE(Screenshot(shot));
    if (const auto tipRect = tip.empty() ? std::nullopt : WindowGeometry(tip)) {
      // The tip's blue button is drawn.
      EXPECT_GT(ColorPixels(shot, 0x01, 0x7F, 0xFF, *tipRect), 100);
    }
  }

};

TEST_F(GifPageE2e, VerbStartAndOutputsWithoutAWindowManager) { CompressTwoGifs(); }

TEST_F(GifPageE2e, VerbStartAndOutputsUnderOpenbox) {
  ASSERT_TRUE(StartWindowManager()) << "openbox did not take the screen";
  CompressTwoGifs();
}

}  // namespace
}  // namespace e2e
