// The PDF page in the real program: the "compresspdf" verb with two PDFs, a
// click on the start button, the result dialog on screen, its button clicked,
// and the outputs opened by Ghostscript; once without a window manager, once
// under openbox. A run where one file fails shows the partial face, and the
// failed row's status tells why when the pointer rests on it.
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "platform/base/TextCodec.h"
#include "tests/app/modules/documents/pdf/PdfSamples.h"
#include "tests/e2e/E2eSession.h"
#include "tests/support/TestFiles.h"

namespace e2e {
namespace {

class PdfPageE2e : public Session {
 protected:
  // The "compresspdf" verb with two PDFs, until both rows are listed.
  void OpenTwo(const std::string& first, const std::string& second, Program*& program, Rect& window) {
    const std::string list = WriteList({tw::Utf8ToWideLossy(first), tw::Utf8ToWideLossy(second)});
    program = &Start({"compresspdf", list}, {"TW_REPORT_ELEMENTS=1"});
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(WaitForLog(*program, "element btnPDFConvert "));
    ASSERT_TRUE(WaitForRows(*program, "lvPDF", "btnLvStart", 2)) << "the files were not all listed";
    const auto rect = WindowGeometry(main);
    ASSERT_TRUE(rect);
    window = *rect;
  }

  void CompressTwoPdfs() {
    const std::string folder = Root() + "/work";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_TRUE(twtest::MakePdf(twtest::kTextPs, folder + "/text.pdf"));
    ASSERT_TRUE(twtest::MakePdf(twtest::kPicturePs, folder + "/pictures.pdf"));
    Program* started = nullptr;
    Rect window;
    OpenTwo(folder + "/text.pdf", folder + "/pictures.pdf", started, window);
    if (HasFatalFailure()) return;
    Program& program = *started;
    ClickElement(program, window, "btnPDFConvert");

    // The summary, the result dialog, shows once both missions ended.
    const std::string tip = WaitForWindow("^Tip$");
    EXPECT_FALSE(tip.empty()) << "no summary";
    EXPECT_TRUE(WaitForLog(program, "element tiph.btn_ok ")) << "the summary is not the result dialog";
    const std::string text = PageOutputOf(folder, "text", "pdf");
    const std::string pictures = PageOutputOf(folder, "pictures", "pdf");
    ASSERT_FALSE(text.empty()) << RunCapture({"/bin/ls", "-laR", folder}).value_or("");
    ASSERT_FALSE(pictures.empty());
    EXPECT_EQ(twtest::PdfPageCount(text), 3);
    EXPECT_EQ(twtest::PdfPageCount(pictures), 2);
    EXPECT_LE(twtest::FileSize(text), twtest::FileSize(folder + "/text.pdf"));
    EXPECT_LT(twtest::FileSize(pictures), twtest::FileSize(folder + "/pictures.pdf"));

    const std::string shot = Root() + "/summary.png";
    ASSERT_TRUE(Screenshot(shot));
    if (const auto tipRect = tip.empty() ? std::nullopt : WindowGeometry(tip)) {
      // The tip's blue button is drawn.
      EXPECT_GT(ColorPixels(shot, 0x01, 0x7F, 0xFF, *tipRect), 100);
    }
    if (tip.empty() || !Elements(program).count("tiph.btn_ok")) return;
    // Its button ("Open the output folder"), clicked as a person does, closes
    // it (without a window manager a first click may only focus the window).
    ClickProgressElement(program, tip, "btn_ok");
    if (!WaitForWindowGone(tip, 5000)) ClickProgressElement(program, tip, "btn_ok");
    EXPECT_TRUE(WaitForWindowGone(tip)) << "the button did not close the summary";
  }

  void AFailedRowSaysWhy() {
    const std::string folder = Root() + "/work";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_TRUE(twtest::MakePdf(twtest::kTextPs, folder + "/text.pdf"));
    twtest::WriteFile(folder + "/cut.pdf", twtest::ReadFile(folder + "/text.pdf").substr(0, 600));
    Program* started = nullptr;
    Rect window;
    OpenTwo(folder + "/text.pdf", folder + "/cut.pdf", started, window);
    if (HasFatalFailure()) return;
    Program& program = *started;
    const auto status = ReportedRows(Log(program), "lvPDF", "itemTextStatus");
    ASSERT_EQ(status.size(), 2u);
    ClickElement(program, window, "btnPDFConvert");

    const std::string tip = WaitForWindow("^Tip$");
    ASSERT_FALSE(tip.empty()) << "no summary";
    ASSERT_TRUE(WaitForLog(program, "element tiph.btn_ok ")) << "the summary is not the result dialog";
    const auto tipRect = WindowGeometry(tip);
    ASSERT_TRUE(tipRect);
    const std::string shot = Root() + "/partial.png";
    ASSERT_FALSE(WaitSettled(*tipRect).empty());
    ASSERT_TRUE(Screenshot(shot));
    // One succeeded, one failed: the partial face's amber state icon, not
    // the success face's green one.
    EXPECT_GT(ColorPixels(shot, 0xF5, 0xA6, 0x23, *tipRect), 20) << "no partial icon";
    EXPECT_EQ(ColorPixels(shot, 0x2D, 0xBE, 0x60, *tipRect), 0) << "the success icon on a partial run";
    ClickProgressElement(program, tip, "btn_close");
    if (!WaitForWindowGone(tip, 5000)) ClickProgressElement(program, tip, "btn_close");
    ASSERT_TRUE(WaitForWindowGone(tip)) << "the summary did not close";

    // Resting on the failed row's status text brings up its tooltip.
    const Rect failed = status[1];
    const auto before = VisibleWindows();
    MovePointer(window.left + failed.CentreX(), window.top + failed.CentreY());
    MovePointer(window.left + failed.CentreX() + 1, window.top + failed.CentreY());
    EXPECT_FALSE(WaitForNewWindow(before).empty()) << "no tooltip over the failed row's status";
  }
};

TEST_F(PdfPageE2e, AFailedRowSaysWhyWithoutAWindowManager) { AFailedRowSaysWhy(); }

TEST_F(PdfPageE2e, AFailedRowSaysWhyUnderOpenbox) {
  ASSERT_TRUE(StartWindowManager()) << "openbox did not take the screen";
  AFailedRowSaysWhy();
}

TEST_F(PdfPageE2e, VerbStartAndOutputsWithoutAWindowManager) { CompressTwoPdfs(); }

TEST_F(PdfPageE2e, VerbStartAndOutputsUnderOpenbox) {
  ASSERT_TRUE(StartWindowManager()) << "openbox did not take the screen";
  CompressTwoPdfs();
}

}  // namespace
}  // namespace e2e
