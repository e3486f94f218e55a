// The PDF page in the real program: the "compresspdf" verb with two PDFs, a
// click on the start button, the result dialog on screen, its button clicked,
// and the outputs opened by Ghostscript; once without a window manager, once
// under openbox.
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
  void CompressTwoPdfs() {
    const std::string folder = Root() + "/work";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_TRUE(twtest::MakePdf(twtest::kTextPs, folder + "/text.pdf"));
    ASSERT_TRUE(twtest::MakePdf(twtest::kPicturePs, folder + "/pictures.pdf"));
    const std::string list =
        WriteList({tw::Utf8ToWideLossy(folder + "/text.pdf"), tw::Utf8ToWideLossy(folder + "/pictures.pdf")});
    Program& program = Start({"compresspdf", list}, {"TW_REPORT_ELEMENTS=1"});
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(WaitForLog(program, "element btnPDFConvert "));
    ASSERT_TRUE(WaitForRows(program, "lvPDF", "btnLvStart", 2)) << "the files were not all listed";
    const auto rect = WindowGeometry(main);
    ASSERT_TRUE(rect);
    ClickElement(program, *rect, "btnPDFConvert");

    // The summary, the result dialog, shows once both missions ended.
    const std::string tip = WaitForWindow("^Tip$", 60000);
    EXPECT_FALSE(tip.empty()) << "no summary";
    EXPECT_TRUE(WaitForLog(program, "element tiph.btn_ok ", 10000)) << "the summary is not the result dialog";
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
    EXPECT_TRUE(WaitForWindowGone(tip, 10000)) << "the button did not close the summary";
  }
};

TEST_F(PdfPageE2e, VerbStartAndOutputsWithoutAWindowManager) { CompressTwoPdfs(); }

TEST_F(PdfPageE2e, VerbStartAndOutputsUnderOpenbox) {
  ASSERT_TRUE(StartWindowManager()) << "openbox did not take the screen";
  CompressTwoPdfs();
}

}  // namespace
}  // namespace e2e
