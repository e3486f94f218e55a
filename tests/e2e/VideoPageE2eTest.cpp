// The video page in the real program: the "compressvideo" verb with one
// video, a click on the start button, the summary tip on screen and the
// output checked by ffprobe; once without a window manager, once under
// openbox. A browser's recording written through a pipe, which states no
// length, is listed and compressed the same way, while a text file under a
// video name is named with its cause in the skipped-files tip over the page.
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "platform/base/TextCodec.h"
#include "tests/e2e/E2eSession.h"
#include "tests/support/TestFiles.h"

namespace e2e {
namespace {

class VideoPageE2e : public Session {
 protected:
  // The output next to the source, in whichever form the data folder's
  // settings choose; empty when there is none yet.
  static std::string OutputOf(const std::string& folder, const std::string& title) {
    for (const std::string& p : {folder + "/TollwickZip/" + title + ".mp4", folder + "/" + title + ".mp4"})
      if (twtest::Exists(p)) return p;
    return {};
  }

  void CompressOneVideo() {
    const std::string folder = Root() + "/work";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string source = folder + "/clip.mkv";
    ASSERT_TRUE(RunCapture({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                            "testsrc2=size=640x360:rate=25:duration=2", "-f", "lavfi", "-i", "sine=duration=2", "-c:v",
                            "libx264", "-b:v", "3000k", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k", source},
                           60000));
    ASSERT_GT(twtest::FileSize(source), 100000);
    const std::string list = WriteList({tw::Utf8ToWideLossy(source)});
    Program& program = Start({"compressvideo", list}, {"TW_REPORT_ELEMENTS=1"});
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(WaitForLog(program, "element btn_convert "));
    ASSERT_TRUE(WaitForRows(program, "lv_video", "btn_lvstart", 1)) << "the files were not all listed";
    CompressListed(program, main, folder, source, "clip");
  }

  // Starts the listed video and checks the summary tip and the output.
  void CompressListed(const Program& program, const std::string& main, const std::string& folder,
                      const std::string& source, const std::string& title) {
    const auto rect = WindowGeometry(main);
    ASSERT_TRUE(rect);
    ClickElement(program, *rect, "btn_convert");

    // The summary tip shows once the mission ended.
    const std::string tip = WaitForWindow("^Tip$");
    ASSERT_FALSE(tip.empty()) << "no summary; " << RunCapture({"/bin/ls", "-laR", folder}).value_or("");
    const std::string out = OutputOf(folder, title);
    ASSERT_FALSE(out.empty()) << RunCapture({"/bin/ls", "-laR", folder}).value_or("");
    EXPECT_LT(twtest::FileSize(out), twtest::FileSize(source));

    const auto info = RunCapture({"/usr/bin/ffprobe", "-v", "error", "-show_entries",
                                  "format=format_name,duration:stream=codec_type,codec_name,width,height", "-of",
                                  "default=noprint_wrappers=1", out},
                                 10000);
    ASSERT_TRUE(info);
    EXPECT_NE(info->find("format_name=mov,mp4"), std::string::npos) << *info;
    EXPECT_NE(info->find("codec_name=h264"), std::string::npos) << *info;
    EXPECT_NE(info->find("width=640"), std::string::npos) << *info;
    EXPECT_NE(info->find("height=360"), std::string::npos) << *info;
    EXPECT_NE(info->find("codec_name=aac"), std::string::npos) << *info;
    EXPECT_NE(info->find("duration=2."), std::string::npos) << *info;

    const std::string shot = Root() + "/summary.png";
    ASSERT_TRUE(Screenshot(shot));
    if (const auto tipRect = WindowGeometry(tip)) {
      // The tip's blue button is drawn.
      EXPECT_GT(ColorPixels(shot, 0x01, 0x7F, 0xFF, *tipRect), 100);
    }
  }
};

TEST_F(VideoPageE2e, VerbStartAndOutputWithoutAWindowManager) { CompressOneVideo(); }

TEST_F(VideoPageE2e, VerbStartAndOutputUnderOpenbox) {
  ASSERT_TRUE(StartWindowManager()) << "openbox did not take the screen";
  CompressOneVideo();
}

// A recording written through a pipe (as a browser's recorder writes WebM)
// states no length; beside it a text file under a video name. The
// skipped-files tip names that file with its cause and stands over the video
// page, which has the recording listed; the recording then compresses whole.
TEST_F(VideoPageE2e, APipesWebmIsListedAndCompressedWithTheSkippedTipOverThePage) {
  ASSERT_TRUE(StartWindowManager()) << "openbox did not take the screen";
  const std::string folder = Root() + "/work";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  const auto recorded =
      RunCapture({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                  "testsrc2=size=640x360:rate=25:duration=2", "-f", "lavfi", "-i", "sine=duration=2", "-c:v", "libvpx",
                  "-b:v", "3000k", "-deadline", "realtime", "-cpu-used", "8", "-c:a", "libopus", "-f", "webm", "-"},
                 60000);
  ASSERT_TRUE(recorded && recorded->size() > 100000);
  const std::string source = folder + "/recording.webm";
  twtest::WriteFile(source, *recorded);
  twtest::WriteFile(folder + "/notes.mp4", "Shopping list\nbread\nmilk\n");
  const std::string list = WriteList({tw::Utf8ToWideLossy(source), tw::Utf8ToWideLossy(folder + "/notes.mp4")});
  Program& program = Start({"compressvideo", list}, {"TW_REPORT_ELEMENTS=1"});

  const std::string tip = WaitForWindow("^Tip$");
  ASSERT_FALSE(tip.empty()) << "no skipped-files tip";
  ASSERT_TRUE(WaitForLog(program, "element itemFileName"));
  EXPECT_EQ(ElementText(program, "itemFileName").value_or(""), "notes.mp4 (The file format is not recognised)");
  const std::string main = WaitForWindow("^TollwickZip$", 10000);
  ASSERT_FALSE(main.empty());
  EXPECT_EQ(IsAbove(tip, main), std::optional<bool>(true));
  // Under the tip the main window shows the video page with the recording.
  EXPECT_TRUE(WaitForLog(program, "element btn_lvstart ", 20000)) << "the tip stands over another view";
  EXPECT_FALSE(WindowGeometry(tip) == std::nullopt) << "the tip went before the page came";

  ASSERT_TRUE(AnswerTip());
  ASSERT_TRUE(WaitForRows(program, "lv_video", "btn_lvstart", 1));
  CompressListed(program, main, folder, source, "recording");
}

}  // namespace
}  // namespace e2e
