// The Word page in the real program: the "compressword" verb with a .docx
// holding real pictures, a click on the start button, the summary tip on
// screen, and the output checked by python's zipfile (every XML part the
// same, pictures no larger) and opened by LibreOffice; once without a window
// manager, once under openbox.
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "platform/base/TextCodec.h"
#include "tests/e2e/E2eSession.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace e2e {
namespace {

class OfficePageE2e : public Session {
 protected:
  std::string Script(const char* name) { return twtest::SourceDir() + "/tests/app/modules/documents/office/" + name; }

  void CompressADocument() {
    const std::string folder = Root() + "/work";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string photo = folder + "/photo.jpeg", shot = folder + "/shot.png";
    ASSERT_TRUE(RunCapture({"/usr/bin/env", "convert", "-size", "800x600", "plasma:fractal", "-quality", "95", photo}, 30000));
    ASSERT_TRUE(RunCapture({"/usr/bin/env", "convert", "-size", "600x400", "gradient:blue-yellow", shot}, 30000));
    const std::string source = folder + "/report.docx";
    ASSERT_TRUE(RunCapture({"/usr/bin/python3", Script("make_office_docs.py"), "docx", source, photo, shot}, 30000));
    ASSERT_TRUE(twtest::Exists(source));

    const std::string list = WriteList({tw::Utf8ToWideLossy(source)});
    Program& program = Start({"compressword", list}, {"TW_REPORT_ELEMENTS=1"});
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(WaitForLog(program, "element btnOfficeConvert "));
    ASSERT_TRUE(WaitForRows(program, "lvOffice", "btnLvStart", 1)) << "the files were not all listed";
    const auto rect = WindowGeometry(main);
    ASSERT_TRUE(rect);
    ClickElement(program, *rect, "btnOfficeConvert");

    std::string output;
    for (int i = 0; i < 600 && output.empty(); ++i) {
      output = PageOutputOf(folder, "report", "docx");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(output.empty()) << RunCapture({"/bin/ls", "-laR", folder}).value_or("");
    // The summary tip shows once the mission ended.
    const std::string tip = WaitForWindow("^Tip$");
    EXPECT_FALSE(tip.empty()) << "no summary";
    const std::string shotPath = Root() + "/summary.png";
    ASSERT_TRUE(Screenshot(shotPath));
    if (const auto tipRect = tip.empty() ? std::nullopt : WindowGeometry(tip)) {
      // The tip's blue button is drawn.
      EXPECT_GT(ColorPixels(shotPath, 0x01, 0x7F, 0xFF, *tipRect), 100);
    }

    EXPECT_LT(twtest::FileSize(output), twtest::FileSize(source));
    const auto check = RunCapture({"/usr/bin/python3", Script("check_office_output.py"), source, output}, 30000);
    ASSERT_TRUE(check);
    EXPECT_NE(check->find("ok"), std::string::npos) << *check;

    // LibreOffice opens the result.
    const std::string pdfDir = Root() + "/pdf";
    const auto converted = RunCapture({"/usr/bin/soffice", "-env:UserInstallation=file://" + Root() + "/lo", "--headless",
                                       "--convert-to", "pdf", "--outdir", pdfDir, output},
                                      120000);
    ASSERT_TRUE(converted);
    const std::string pdf = pdfDir + "/" + output.substr(output.rfind('/') + 1, output.size() - output.rfind('/') - 6) + ".pdf";
    EXPECT_TRUE(twtest::Exists(pdf)) << *converted;
    if (twtest::Exists(pdf)) {
      EXPECT_GT(twtest::FileSize(pdf), 1000u);
    }
  }
};

TEST_F(OfficePageE2e, VerbStartAndOutputWithoutAWindowManager) { CompressADocument(); }

TEST_F(OfficePageE2e, VerbStartAndOutputUnderOpenbox) {
  ASSERT_TRUE(StartWindowManager()) << "openbox did not take the screen";
  CompressADocument();
}

}  // namespace
}  // namespace e2e
