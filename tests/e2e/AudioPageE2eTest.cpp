// The audio page in the real program: the "compressaudio" verb with two WAV
// files made by ffmpeg, a click on the start button, the summary tip on
// screen and the outputs checked by ffprobe; once without a window manager,
// once under openbox.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/base/TextCodec.h"
#include "tests/e2e/E2eSession.h"
#include "tests/support/TestFiles.h"

namespace e2e {
namespace {

class AudioPageE2e : public Session {
 protected:
  // The MP3 (the default export format) of `title` beside its source, in
  // whichever form the data folder's settings choose.
  std::string OutputOf(const std::string& folder, const std::string& title) {
    for (const std::string& p : {folder + "/TollwickZip/" + title + ".mp3", folder + "/" + title + ".mp3"})
      if (twtest::Exists(p) && twtest::FileSize(p) > 0) return p;
    return {};
  }

  bool MakeWav(const std::string& path, double seconds, int rate) {
    const auto out = RunCapture({"/usr/bin/ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                 "sine=frequency=440:sample_rate=" + std::to_string(rate) + ":duration=" +
                                     std::to_string(seconds),
                                 "-ac", "2", path},
                                60000);
    return out && twtest::FileSize(path) > 0;
  }

  // "codec_name,duration" of the first audio stream.
  std::string Probe(const std::string& path) {
    const auto out = RunCapture({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                                 "stream=codec_name:format=duration", "-of", "default=noprint_wrappers=1", path},
                                20000);
    return out.value_or("");
  }

  static double Duration(const std::string& probe) {
    const auto at = probe.find("duration=");
    return at == std::string::npos ? -1 : std::atof(probe.c_str() + at + 9);
  }

  void CompressTwoWavs() {
    const std::string folder = Root() + "/work";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_TRUE(MakeWav(folder + "/one.wav", 3.0, 44100));
    ASSERT_TRUE(MakeWav(folder + "/two.wav", 5.0, 22050));
    const std::string list =
        WriteList({tw::Utf8ToWideLossy(folder + "/one.wav"), tw::Utf8ToWideLossy(folder + "/two.wav")});
    Program& program = Start({"compressaudio", list}, {"TW_REPORT_ELEMENTS=1"});
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    // The page reports its elements on its first tick after the switch,
    // which comes only once the loading dialog has listed both files.
    ASSERT_TRUE(WaitForLog(program, "element btn_start "));
    ASSERT_TRUE(WaitForNoMask(program)) << "the loading dialog stays";
    const auto rect = WindowGeometry(main);
    ASSERT_TRUE(rect);
    ClickElement(program, *rect, "btn_start");
    const std::string tip = WaitForWindow("^Tip$");
    ASSERT_FALSE(tip.empty()) << "no summary";
    const std::string one = OutputOf(folder, "one");
    const std::string two = OutputOf(folder, "two");
    ASSERT_FALSE(one.empty()) << RunCapture({"/bin/ls", "-laR", folder}).value_or("");
    ASSERT_FALSE(two.empty());

    const std::string a = Probe(one);
    const std::string b = Probe(two);
    EXPECT_NE(a.find("codec_name=mp3"), std::string::npos) << a;
    EXPECT_NE(b.find("codec_name=mp3"), std::string::npos) << b;
    EXPECT_NEAR(Duration(a), 3.0, 0.15) << a;
    EXPECT_NEAR(Duration(b), 5.0, 0.15) << b;

    const std::string shot = Root() + "/summary.png";
    ASSERT_TRUE(Screenshot(shot));
    if (const auto tipRect = WindowGeometry(tip)) {
      // The tip's blue button is drawn.
      EXPECT_GT(ColorPixels(shot, 0x01, 0x7F, 0xFF, *tipRect), 100);
    }
  }
};

TEST_F(AudioPageE2e, VerbStartAndOutputsWithoutAWindowManager) { CompressTwoWavs(); }

TEST_F(AudioPageE2e, VerbStartAndOutputsUnderOpenbox) {
  ASSERT_TRUE(StartWindowManager()) << "openbox did not take the screen";
  CompressTwoWavs();
}

}  // namespace
}  // namespace e2e
