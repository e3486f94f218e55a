// A later start hands its files over while the person has a file chooser
// open, in the real program: nothing is asked over the chooser (where the
// question could take no input, and the chooser could not end before it);
// once the chooser is closed the hand-over comes as if it had just arrived,
// with its tip (files skipped) or its question (leave the page), each
// answered with real keys, and its files get their rows. The program still
// takes input afterwards, and SIGTERM ends it while a chooser is open and a
// hand-over waits. A hand-over that waits behind the close question is done
// by a new start once the program has ended. Once without a window manager,
// once under openbox.
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/TextCodec.h"
#include "tests/app/modules/documents/pdf/PdfSamples.h"
#include "tests/app/modules/imagegif/gif/GifSamples.h"
#include "tests/e2e/E2eSession.h"
#include "tests/support/TestFiles.h"

namespace e2e {
namespace {

class HandOverE2e : public DesktopSession {
 protected:
  void SetUp() override {
    DesktopSession::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    folder_ = Root() + "/work";
    ASSERT_EQ(::mkdir(folder_.c_str(), 0700), 0);
    for (const char* name : {"first", "second"})
      twtest::WriteFile(folder_ + "/" + name + ".gif", twtest::MakeGifSample({120, 80, 7, 3, false}));
    ASSERT_TRUE(twtest::MakePdf(twtest::kTextPs, folder_ + "/text.pdf"));
  }

  std::string ListOf(const std::vector<std::string>& names) {
    std::vector<std::wstring> paths;
    for (const auto& n : names) paths.push_back(tw::Utf8ToWideLossy(folder_ + "/" + n));
    return WriteList(paths);
  }
  // A second start that hands its files to the running program, which
  // takes them (exit 0) whatever it has open.
  void HandOver(const std::string& verb, const std::vector<std::string>& names) {
    Program& second = Start({verb, ListOf(names)});
    ASSERT_TRUE(WaitExit(second)) << "the later start was not taken";
    EXPECT_EQ(second.exitCode, 0);
  }
  // Clicks the element (a page's add button); the chooser that opens.
  std::string OpenChooser(const Program& p, const std::string& button) {
    const auto rect = WindowGeometry(WaitForMainWindow());
    EXPECT_TRUE(rect);
    if (!rect) return {};
    const auto before = VisibleWindows();
    ClickElement(p, *rect, button);
    return WaitForNewWindow(before);
  }
  // The hand-over that arrived meanwhile waits: no tip comes over the
  // chooser, which stays and still ends on Escape.
  void ExpectNothingAskedThenCloseChooser(const std::string& chooser) {
    EXPECT_TRUE(WaitForWindow("^Tip$", 4000).empty()) << "the hand-over asked over the open chooser";
    ASSERT_TRUE(VisibleWindows().count(chooser));
    for (int press = 0; press < 3 && VisibleWindows().count(chooser); ++press) {
      if (const auto r = WindowGeometry(chooser)) MovePointer(r->CentreX(), r->CentreY());
      Key("Escape");
      WaitForWindowGone(chooser, 5000);
    }
    ASSERT_FALSE(VisibleWindows().count(chooser)) << "the chooser takes no input";
  }
  // With the GIF page's chooser open a later start hands files over; once
  // the chooser is closed its tip or question comes and is answered OK.
  void HandOverUnderTheChooser(const Program& p, const std::string& verb, const std::vector<std::string>& names) {
    const std::string chooser = OpenChooser(p, "btn_add");
    ASSERT_FALSE(chooser.empty()) << "no file chooser";
    HandOver(verb, names);
    ASSERT_NO_FATAL_FAILURE(ExpectNothingAskedThenCloseChooser(chooser));
    AnswerTip();
  }
  // The tip the waiting hand-over brings once the chooser has gone, answered
  // with Return (OK).
  void AnswerTip() {
    const std::string tip = WaitForWindow("^Tip$");
    ASSERT_FALSE(tip.empty()) << "the hand-over's tip never came after the chooser closed";
    for (int press = 0; press < 3 && VisibleWindows().count(tip); ++press) {
      const auto r = WindowGeometry(tip);
      if (!r) break;
      MovePointer(r->CentreX(), r->CentreY());
      if (press > 0) Click(r->CentreX(), r->top + 10);  // focus by its caption
      Key("Return");
      WaitForWindowGone(tip, 5000);
    }
    EXPECT_FALSE(VisibleWindows().count(tip)) << "the tip takes no input";
  }

  std::string folder_;
};

TEST_P(HandOverE2e, AHandOverWaitsForTheOpenChooserThenAsksAndLandsItsFiles) {
  Program& program = Start({"compressgif", ListOf({"first.gif"})}, {"TW_REPORT_ELEMENTS=1"});
  ASSERT_FALSE(WaitForMainWindow().empty());
  ASSERT_TRUE(WaitForRows(program, "lv_gif", "name", 1));

  // The tip: one of the handed-over files is listed already.
  ASSERT_NO_FATAL_FAILURE(HandOverUnderTheChooser(program, "compressgif", {"first.gif", "second.gif"}));
  EXPECT_TRUE(WaitForRows(program, "lv_gif", "name", 2)) << "the handed-over file got no row";

  // The question: files for another page, whose leaving asks first.
  ASSERT_NO_FATAL_FAILURE(HandOverUnderTheChooser(program, "compresspdf", {"text.pdf"}));
  EXPECT_TRUE(WaitForRows(program, "lvPDF", "btnLvStart", 1)) << "the files handed over were dropped";

  // The program takes input afterwards: the PDF page's chooser opens. With
  // it open and a hand-over waiting, the desktop's end still ends it.
  const std::string chooser = OpenChooser(program, "btnAdd");
  ASSERT_FALSE(chooser.empty()) << "the program takes no input after the hand-overs";
  HandOver("compresspdf", {"text.pdf"});
  // An ASan build on a busy machine takes seconds to exit: the bound only
  // tells an end from a program that stays.
  ASSERT_EQ(::kill(program.pid, SIGTERM), 0);
  EXPECT_TRUE(WaitExit(program)) << "SIGTERM did not end the program while its chooser was open";
  // The desktop ended it: the waiting hand-over is dropped, and so is its list.
  EXPECT_TRUE(std::filesystem::is_empty(ListFolder())) << "a list no one will read stays";
}

// The user closes the program; while "Close the program?" is open, the file
// manager's "Compress to ZIP file" hands a selection over, which waits. The
// user answers OK: the program ends, and a new start makes the zip, as it
// would have had the action come after the end. No list stays behind.
TEST_P(HandOverE2e, AnActionThatWaitedBehindTheCloseQuestionIsDoneAfterTheEnd) {
  twtest::WriteFile(folder_ + "/notes.txt", "some notes");
  AdoptOrphans();
  Program& program = Start({}, {"TW_REPORT_ELEMENTS=1"});
  const std::string window = WaitForMainWindow();
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(WaitForLog(program, "element btn_close"));
  const auto geometry = WindowGeometry(window);
  ASSERT_TRUE(geometry);
  ClickElement(program, *geometry, "btn_close");
  ASSERT_FALSE(WaitForWindow("^Tip$").empty()) << "no close question";

  HandOver("compresshere", {"notes.txt"});
  const std::string zip = folder_ + "/notes.zip";
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_FALSE(twtest::Exists(zip)) << "acted on under the close question";
  AnswerTip();
  ASSERT_TRUE(WaitExit(program)) << "OK did not end the program";
  EXPECT_EQ(program.exitCode, 0);

  Program* next = WaitForAdopted(program);
  ASSERT_TRUE(next) << "nothing was started for the action that waited";
  CloseFinishView(*next, "^Compression progress$");
  ASSERT_TRUE(WaitExit(*next)) << "the new start does not end once its job is done";
  EXPECT_EQ(next->exitCode, 0);
  const auto listing = RunCapture({"/usr/bin/python3", "-c",
                                   "import sys, zipfile\n"
                                   "print(zipfile.ZipFile(sys.argv[1]).read('notes.txt').decode(), end='')\n",
                                   zip});
  EXPECT_EQ(listing.value_or("(no zip)"), "some notes");
  EXPECT_TRUE(std::filesystem::is_empty(ListFolder())) << "a list stays behind";
}

INSTANTIATE_TEST_SUITE_P(Desktops, HandOverE2e, ::testing::Values(Desktop::Bare, Desktop::Openbox),
                         [](const auto& info) { return DesktopName(info.param); });

}  // namespace
}  // namespace e2e
