// A file-manager verb on a selection of which one path cannot be used: the
// program shows the failed-files dialog before it starts the job, the person
// confirms it with a real click, and the job then runs on the rest.
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "platform/base/TextCodec.h"
#include "tests/e2e/E2eSession.h"
#include "tests/support/TestFiles.h"

namespace e2e {
namespace {

using FailedFilesE2e = Session;

int CountLines(const std::string& log, const std::string& start) {
  int n = 0;
  for (std::size_t at = log.find(start); at != std::string::npos; at = log.find(start, at + 1)) ++n;
  return n;
}

TEST_F(FailedFilesE2e, TooLongPathIsListedAndConfirmingStartsTheJobOnTheRest) {
  twtest::WriteFile(Root() + "/keep.txt", "kept content");
  // A path of more than 200 UTF-16 units, a file name of 245 bytes among
  // them: the selection reader refuses it.
  const std::string farName = "v1.2 " + std::string(240, 'x');
  const std::string tooLong = Root() + "/" + farName;
  twtest::WriteFile(tooLong, "far");
  const std::string list = WriteList({tw::Utf8ToWideLossy(Root() + "/keep.txt"), tw::Utf8ToWideLossy(tooLong)});
  ASSERT_FALSE(list.empty());

  Program& program = Start({"compresshere", list}, {"TW_REPORT_ELEMENTS=1"});
  const std::string dialog = WaitForWindow("^Tip$");
  ASSERT_FALSE(dialog.empty()) << "no failed-files dialog";
  ASSERT_TRUE(WaitForLog(program, "element lvFiles"));
  const auto geometry = WindowGeometry(dialog);
  ASSERT_TRUE(geometry);
  const auto elements = Elements(program);
  ASSERT_TRUE(elements.count("btn_ok") && elements.count("lvFiles") && elements.count("txtMsg"));
  EXPECT_EQ(CountLines(Log(program), "element itemFileName "), 1) << "one row: the path that was refused";
  EXPECT_EQ(ElementText(program, "itemFileName").value_or(""), farName + " (The file name is too long)");
  EXPECT_FALSE(twtest::Exists(Root() + "/keep.zip")) << "the job waits for the dialog";

  // The dialog on the screen: its caption strip and its OK button are main
  // blue. Look again until the first paint has reached the screen.
  const std::string shot = Root() + "/failed.png";
  const Rect okOnScreen = OnScreen(elements.at("btn_ok"), *geometry);
  const Rect caption{geometry->left, geometry->top, geometry->right, geometry->top + 50};
  int captionBlue = 0, okBlue = 0;
  for (int tries = 0; tries < 60 && (captionBlue <= 10000 || okBlue <= 1000); ++tries) {
    if (tries) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(Screenshot(shot));
    captionBlue = ColorPixels(shot, 0x01, 0x7F, 0xFF, caption);
    okBlue = ColorPixels(shot, 0x01, 0x7F, 0xFF, okOnScreen);
  }
  EXPECT_GT(captionBlue, 10000) << "the dialog's caption strip";
  EXPECT_GT(okBlue, 1000) << "the dialog's OK button";

  Click(okOnScreen.CentreX(), okOnScreen.CentreY());
  CloseFinishView(program, "^Compression progress$");
  ASSERT_TRUE(WaitExit(program)) << "confirming lets the verb's job run and end the program";
  EXPECT_EQ(program.exitCode, 0);
  EXPECT_TRUE(twtest::Exists(Root() + "/keep.zip"));
  EXPECT_FALSE(twtest::Exists(tooLong + ".zip"));
  EXPECT_FALSE(twtest::Exists(ListFolder() + list));
}

// A page's verb with a path too long: the main window is shown first, the
// failed-files tip stands over it and names the file with its cause, and
// the page comes once the tip is answered.
TEST_F(FailedFilesE2e, ALongPathForAPageIsNamedWithItsCauseOverTheMainWindow) {
  ASSERT_TRUE(StartWindowManager()) << "openbox did not take the screen";
  const std::string picture = Root() + "/fine.png";
  ASSERT_TRUE(RunCapture({"/usr/bin/convert", "-size", "40x30", "xc:red", picture}, 30000));
  std::string deep = Root();
  for (int i = 0; i < 3; ++i) {
    deep += "/" + std::string(70, static_cast<char>('a' + i));
    ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
  }
  twtest::WriteFile(deep + "/far.png", twtest::ReadFile(picture));
  const std::string list = WriteList({tw::Utf8ToWideLossy(picture), tw::Utf8ToWideLossy(deep + "/far.png")});

  Program& program = Start({"compressimage", list}, {"TW_REPORT_ELEMENTS=1"});
  const std::string tip = WaitForWindow("^Tip$");
  ASSERT_FALSE(tip.empty()) << "no failed-files dialog";
  ASSERT_TRUE(WaitForLog(program, "element itemFileName"));
  EXPECT_EQ(ElementText(program, "itemFileName").value_or(""), "far.png (The file name is too long)");
  const std::string main = WaitForWindow("^TollwickZip$", 10000);
  ASSERT_FALSE(main.empty()) << "the main window waits for the tip";
  EXPECT_EQ(IsAbove(tip, main), std::optional<bool>(true));

  ASSERT_TRUE(AnswerTip());
  EXPECT_TRUE(WaitForLog(program, "element btn_img_convert "));
}

}  // namespace
}  // namespace e2e
