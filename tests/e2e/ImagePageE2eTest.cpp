// The image page in the real program: the "compressimage" verb with a
// folder of pictures, a click on the start button, the summary tip on
// screen and the outputs checked by identify; once without a window
// manager, once under openbox.
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "platform/base/TextCodec.h"
#include "tests/e2e/E2eSession.h"
#include "tests/support/TestFiles.h"

namespace e2e {
namespace {

class ImagePageE2e : public Session {
 protected:
  void CompressAFolder() {
    const std::string folder = Root() + "/pictures";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    struct Picture {
      const char* title;
      const char* ext;
      const char* size;
      const char* source;
    };
    const Picture pictures[] = {{"photo", "jpg", "320x240", "plasma:fractal"},
                                {"shape", "png", "160x120", "radial-gradient:red-none"},
                                {"plain", "bmp", "96x64", "gradient:blue-yellow"}};
    for (const Picture& p : pictures) {
      ASSERT_TRUE(RunCapture({"/usr/bin/convert", "-size", p.size, p.source,
                              folder + "/" + p.title + "." + p.ext}, 30000));
    }
    const std::string list = WriteList({tw::Utf8ToWideLossy(folder)});
    Program& program = Start({"compressimage", list}, {"TW_REPORT_ELEMENTS=1"});
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(WaitForLog(program, "element btn_img_convert "));
    ASSERT_TRUE(WaitForNoMask(program)) << "the loading dialog stays";
    const auto rect = WindowGeometry(main);
    ASSERT_TRUE(rect);
    ClickElement(program, *rect, "btn_img_convert");

    std::string outputs[3];
    for (int i = 0; i < 300; ++i) {
      bool all = true;
      for (int k = 0; k < 3; ++k) {
        outputs[k] = PageOutputOf(folder, pictures[k].title, pictures[k].ext);
        all = all && !outputs[k].empty();
      }
      if (all) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (const auto& o : outputs) ASSERT_FALSE(o.empty()) << RunCapture({"/bin/ls", "-laR", folder}).value_or("");
    // The summary tip shows once every file ended.
    const std::string tip = WaitForWindow("^Tip$");
    EXPECT_FALSE(tip.empty()) << "no summary";

    for (int k = 0; k < 3; ++k) {
      const auto info = RunCapture({"/usr/bin/identify", "-format", "%m %wx%h", outputs[k]}, 10000);
      ASSERT_TRUE(info) << outputs[k];
      const std::string format = std::string(pictures[k].ext) == "jpg" ? "JPEG" : std::string(pictures[k].ext) == "png" ? "PNG" : "BMP";
      // BMP files read as "BMP3", the version written.
      EXPECT_EQ(info->rfind(format, 0), 0u) << *info;
      EXPECT_EQ(info->substr(info->find(' ') + 1), pictures[k].size) << outputs[k];
      EXPECT_LE(twtest::FileSize(outputs[k]), twtest::FileSize(folder + "/" + pictures[k].title + "." + pictures[k].ext));
    }

    const std::string shot = Root() + "/summary.png";
    ASSERT_TRUE(Screenshot(shot));
    if (const auto tipRect = tip.empty() ? std::nullopt : WindowGeometry(tip)) {
      // The tip's blue button is drawn.
      EXPECT_GT(ColorPixels(shot, 0x01, 0x7F, 0xFF, *tipRect), 100);
    }
  }
};

TEST_F(ImagePageE2e, VerbWithAFolderStartAndOutputsWithoutAWindowManager) { CompressAFolder(); }

TEST_F(ImagePageE2e, VerbWithAFolderStartAndOutputsUnderOpenbox) {
  ASSERT_TRUE(StartWindowManager()) << "openbox did not take the screen";
  CompressAFolder();
}

}  // namespace
}  // namespace e2e
