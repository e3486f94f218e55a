// The PDF page in an offscreen host: its faces in both languages and two
// scales, the settings controls, a run from the start button to the summary
// with real Ghostscript, refusals and a stop during a run, loading many
// files off the UI thread, and closing during a run.
#include "app/modules/documents/pdf/CPDFCompressPart.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/ui/controls/combo/SComboBoxEx.h"
#include "platform/base/TextCodec.h"
#include "platform/ghostscript/GsHelperPath.h"
#include "platform/ui/controls/SHeaderCtrl.h"
#include "tests/app/modules/documents/DocPageFixture.h"
#include "tests/app/modules/documents/pdf/PdfSamples.h"
#include "tests/app/ui/PageTestUtil.h"
#include "tests/app/ui/ShellTestUtil.h"
#include "tests/platform/ui/UiTestApp.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TestPaths.h"

using namespace tw::modules::documents;
using namespace tw::ui;

namespace {

using tw::ui::Rect;
using tw::ui::SWindow;

using twtest::FaceCase;

// Fixture that opens a CPDFCompressPart in the offscreen host, with helpers that make sample PDFs
// and drive the page's combo boxes as a user would.
class PdfPage : public twtest::DocPageFixture<CPDFCompressPart> {
 protected:
  void Open(bool english = false, int scale = 100) {
    tw::SetGhostscriptHelperPath(twtest::BinaryDir() + "/bin/" + tw::kGsHelperName);
    // The lambda answers kPdfModule for the page; that is the id the tests later expect to find in
    // host->loadedModules.
    OpenPage(english, scale, L"pdf_host", "part_pdf", "pdf.ini", [](CPDFCompressPart&) { return kPdfModule; });
  }
  // The page is closed before the helper path is cleared and before TempHome's own teardown, so
  // nothing the page still holds outlives the helper setting or the folders.
  void TearDown() override {
    ClosePage();
    tw::SetGhostscriptHelperPath("");
    TempHome::TearDown();
  }

  // Converts the PostScript (three pages of text by default) into work/name and returns its wide
  // path; a failed conversion is reported but the path is still returned.
  std::wstring Pdf(const std::string& name, const char* postscript = twtest::kTextPs) {
    EXPECT_TRUE(twtest::MakePdf(postscript, (work / name).string()));
    return W(work / name);
  }
  SComboBoxEx* Combo(const wchar_t* name) { return host->FindChildByName2<SComboBoxEx>(name); }
  // SetCurSel alone does not reach the page, so the selection-change event is fired by hand, with
  // the box as its sender, for the page's handlers to act on.
  void Select(const wchar_t* name, int index) {
    SComboBoxEx* box = Combo(name);
    ASSERT_NE(box, nullptr);
    box->SetCurSel(index);
    tw::ui::EventArgs e(tw::ui::kEvtCBSelChange, L"sel");
    e.sender = box;
    box->FireEvent(e);
  }
};

// Parameterised by FaceCase, which gives the language and the scale for each run.
class PdfPageFaces : public PdfPage, public ::testing::WithParamInterface<FaceCase> {
 protected:
  void TestBody() override {}
};

// Checks the empty page first, then, after two files, the header count, the button label and the
// combo contents; for each model it also checks that the key controls lie inside the client area
// and that the list and button are drawn.
TEST_P(PdfPageFaces, ShowTheListAndTheSettingsInsideTheWindow) {
  const FaceCase c = GetParam();
  Open(c.english, c.scale);
  const std::string suffix = std::to_string(c.scale) + (c.english ? "_en.png" : "_zh.png");
  EXPECT_TRUE(Find(L"btnDropfile")->IsVisible());
  EXPECT_TRUE(Find(L"winPDFRight")->IsDisabled());
  const auto* empty = twtest::Snapshot(*host, "pdf_page_empty_" + suffix);
  ASSERT_NE(empty, nullptr);
  // More than 100 non-white pixels inside the drop button's rect show that it was actually drawn,
  // not merely laid out.
  EXPECT_GT(twtest::CountInk(*empty, Find(L"btnDropfile")->GetWindowRect(), tw::ui::test::kWhite), 100);

  EXPECT_EQ(page->AddFiles({Pdf("a.pdf"), Pdf("b.pdf")}), 2);
  host->UpdateLayout();
  EXPECT_FALSE(Find(L"btnDropfile")->IsVisible());
  EXPECT_FALSE(Find(L"winPDFRight")->IsDisabled());
  auto* header = host->FindChildByName2<tw::ui::SHeaderCtrl>(L"lvPDFHeader");
  EXPECT_EQ(header->GetItem(0).text, c.english ? L"   Name (2)" : L"   文件名称（2）");
  EXPECT_EQ(Find(L"btnPDFConvert")->GetWindowText(), c.english ? L"Compress now" : L"立即压缩");
  ASSERT_EQ(Combo(L"cbxPDFCompressModel")->GetCount(), 2);
  EXPECT_EQ(Combo(L"cbxPDFCompressModel")->GetLBText(1), c.english ? L"Custom" : L"自定义压缩");
  ASSERT_EQ(Combo(L"cbxPDFCompressLevel")->GetCount(), 3);
  // Defaults: level index 1 of three, and ratio index 4 of ten steps, the last of which reads
  // "100".
  EXPECT_EQ(Combo(L"cbxPDFCompressLevel")->GetCurSel(), 1);
  ASSERT_EQ(Combo(L"cbxPDFCompressRatio")->GetCount(), 10);
  EXPECT_EQ(Combo(L"cbxPDFCompressRatio")->GetLBText(9), L"100");
  EXPECT_EQ(Combo(L"cbxPDFCompressRatio")->GetCurSel(), 4);

  for (int model : {0, 1}) {
    Select(L"cbxPDFCompressModel", model);
    host->UpdateLayout();
    const auto* full = twtest::Snapshot(*host, "pdf_page_list_mode" + std::to_string(model) + "_" + suffix);
    ASSERT_NE(full, nullptr);
    const Rect client = host->GetRoot()->GetWindowRect();
    // The level box is checked only in model 0 and the ratio box only in model 1, since each model
    // shows just one of them.
    for (const wchar_t* name : {L"btnAdd", L"btnAddFolder", L"btnEmpty", L"lvPDF", L"btnPDFConvert",
                                L"cbxPDFCompressModel", model == 0 ? L"cbxPDFCompressLevel" : L"cbxPDFCompressRatio",
                                L"rdoPDFPathSource", L"rdoPDFPathCustom", L"editOutdir", L"btnOpendir"}) {
      SCOPED_TRACE(tw::WideToUtf8Lossy(name));
      const Rect r = Find(name)->GetWindowRect();
      EXPECT_TRUE(Find(name)->IsVisible(true));
      EXPECT_GT(r.Width(), 0);
      EXPECT_LE(r.right, client.right);
      EXPECT_LE(r.bottom, client.bottom);
    }
    EXPECT_GT(twtest::CountInk(*full, Find(L"btnPDFConvert")->GetWindowRect(), tw::ui::test::kWhite), 100);
    EXPECT_GT(twtest::CountInk(*full, Find(L"lvPDF")->GetWindowRect(), tw::ui::test::kWhite), 200);
  }
}

// Runs once for each face from twtest::AllFaces, with test names from twtest::FaceName.
INSTANTIATE_TEST_SUITE_P(All, PdfPageFaces, twtest::AllFaces(), twtest::FaceName);

// Each control event writes straight into the controller's CPDFOutParam, and the model and path
// choices also show, hide, enable or disable their panes.
TEST_F(PdfPage, TheSettingsControlsWriteTheSettings) {
  Open();
  page->AddFiles({Pdf("a.pdf")});
  CPDFOutParam& s = page->Controller().Settings();
  Select(L"cbxPDFCompressModel", 1);
  EXPECT_EQ(s.model, 1);
  EXPECT_FALSE(Find(L"winCompressLevel")->IsVisible());
  EXPECT_TRUE(Find(L"winCompressRatio")->IsVisible());
  Select(L"cbxPDFCompressRatio", 6);
  // The ratio items run 10, 20 … 100, so index i writes 10·(i+1): index 6 gives 70 and index 0
  // gives 10.
  EXPECT_EQ(s.ratio, 70);
  Select(L"cbxPDFCompressModel", 0);
  EXPECT_EQ(s.model, 0);
  EXPECT_TRUE(Find(L"winCompressLevel")->IsVisible());
  Select(L"cbxPDFCompressLevel", 2);
  EXPECT_EQ(s.level, 2);
  Click(L"rdoPDFPathCustom");
  // The custom path sets outputType 1 and enables the output pane; the source path sets 0 and
  // disables it again.
  EXPECT_EQ(s.outputType, 1);
  EXPECT_FALSE(Find(L"winOutput")->IsDisabled());
  Click(L"rdoPDFPathSource");
  EXPECT_EQ(s.outputType, 0);
  EXPECT_TRUE(Find(L"winOutput")->IsDisabled());
}

// A stored ratio of 5 matches none of the ten items, so the box opens with nothing selected (-1)
// until a choice writes a step such as 10.
TEST_F(PdfPage, ARatioOffTheTensSelectsNothingUntilChosen) {
  {
    // Saved before Open so that the page loads this value; the block ends the object's life before
    // the page reads the file.
    CPDFOutParam stored(W(root / "pdf.ini"));
    stored.ratio = 5;
    ASSERT_TRUE(stored.Save());
  }
  Open();
  EXPECT_EQ(Combo(L"cbxPDFCompressRatio")->GetCurSel(), -1);
  Select(L"cbxPDFCompressRatio", 0);
  EXPECT_EQ(page->Controller().Settings().ratio, 10);
}

// Only .pdf files are kept, in either case; a batch with none in it gives a single "unrecognised
// format" tip.
TEST_F(PdfPage, AddingKeepsOnlyPdfFilesAndSaysWhenThereIsNone) {
  Open();
  twtest::WriteFile((work / "c.txt").string(), "text");
  EXPECT_EQ(page->AddFiles({W(work / "c.txt")}), 0);
  ASSERT_EQ(prompt->tips.size(), 1u);
  EXPECT_EQ(prompt->tips[0].lines.front(), L"无法识别该文件格式");
  EXPECT_EQ(page->AddFiles({Pdf("a.pdf"), Pdf("b.PDF"), W(work / "c.txt")}), 2);

  // The loading dialog's path: the same test, the rest rejected by name.
  page->LoadFiles({Pdf("d.pdf"), W(work / "a.pdf"), W(work / "c.txt")});
  // d.pdf is added; a.pdf is already listed and c.txt is not a PDF, so both go into rejectedFiles
  // by bare name, leaving a, b and d in the list.
  EXPECT_EQ(page->Adapter().GetCount(), 3);
  EXPECT_EQ(page->rejectedFiles, (std::vector<std::wstring>{L"a.pdf", L"c.txt"}));
  // The extension is kept as written, in upper case for b.PDF.
  EXPECT_EQ(page->Adapter().ItemAt(1)->extension, L"PDF");
  // The host hears of the load only later, so the test pumps until the module id appears.
  ASSERT_TRUE(twtest::PumpUntil([&] { return !host->loadedModules.empty(); }));
  EXPECT_EQ(host->loadedModules, (std::vector<int>{kPdfModule}));
}

// LoadFiles runs on a second thread while the UI thread keeps ticking the page's timer and laying
// out, so rows are added and drawn at the same time; the paths name no real files, yet all 10000
// are listed.
TEST_F(PdfPage, TenThousandFilesLoadWhileTheUiThreadKeepsPumping) {
  Open();
  std::vector<std::wstring> paths;
  for (int i = 0; i < 10000; ++i) paths.push_back(W(work) + L"/f" + std::to_wstring(i) + L".pdf");
  std::atomic<bool> done{false};
  std::thread loader([&] {
    page->LoadFiles(paths);
    done = true;
  });
  // The UI thread draws the list while rows arrive.
  int frames = 0;
  ASSERT_TRUE(twtest::PumpUntil([&] {
    page->OnTimer(38);
    host->UpdateLayout();
    ++frames;
    return done.load();
  }, 120000));
  loader.join();
  ASSERT_TRUE(twtest::PumpUntil([&] { return !host->loadedModules.empty(); }));
  // More than one frame shows that the UI thread kept pumping during the load, not only after it.
  EXPECT_GT(frames, 1);
  EXPECT_EQ(page->Adapter().GetCount(), 10000);
  page->Refresh();
  EXPECT_FALSE(Find(L"btnDropfile")->IsVisible());
}

// Two good files and one broken one: the summary is Partial with two successes and one failure,
// outputs get a _1 suffix beside their sources, and the broken row's status ends at 3.
TEST_F(PdfPage, StartRunsEveryItemAndShowsTheSummary) {
  Open();
  page->AddFiles({Pdf("a.pdf"), Pdf("pictures.pdf", twtest::kPicturePs)});
  // Only a PDF header and no body, which the rewrite fails on, so no broken_1.pdf appears.
  twtest::WriteFile((work / "broken.pdf").string(), "%PDF-1.7\nbroken\n");
  page->AddFiles({W(work / "broken.pdf")});
  Click(L"btnPDFConvert");
  EXPECT_TRUE(page->IsRunning());
  EXPECT_EQ(Find(L"btnPDFConvert")->GetWindowText(), L"停止压缩");
  ASSERT_TRUE(twtest::PumpUntil([&] { return Finished(); }, 120000));
  ASSERT_EQ(results->shown.size(), 1u);
  EXPECT_EQ(results->shown.back().type, Partial);
  EXPECT_EQ(results->shown.back().line, L"成功2个文件，失败1个文件");
  EXPECT_EQ(Find(L"btnPDFConvert")->GetWindowText(), L"立即压缩");
  EXPECT_EQ(twtest::PdfPageCount((work / "a_1.pdf").string()), 3);
  EXPECT_EQ(twtest::PdfPageCount((work / "pictures_1.pdf").string()), 2);
  EXPECT_FALSE(std::filesystem::exists(work / "broken_1.pdf"));
  EXPECT_EQ(page->Adapter().ItemAt(2)->status.load(), 3);
}

// A row's own button is a run of its own: it ends in its summary, and the
// next run counts only its own missions.
TEST_F(PdfPage, ARowRunEndsInItsSummaryAndThePageRunCountsItsOwn) {
  // A row's start button runs that one item and ends in its own summary; the page run that follows
  // reports two successes, counting only its own missions.
  Open();
  page->AddFiles({Pdf("a.pdf"), Pdf("b.pdf")});
  page->Adapter().OnStartClicked(0);
  ASSERT_TRUE(twtest::PumpUntil([&] { return !results->shown.empty(); }, 60000)) << "no summary after a row run";
  EXPECT_EQ(results->shown.back().type, Success);
  EXPECT_EQ(results->shown.back().line, L"成功1个文件");
  Click(L"btnPDFConvert");
  ASSERT_TRUE(twtest::PumpUntil([&] { return Finished() && results->shown.size() == 2; }, 120000));
  EXPECT_EQ(results->shown.back().line, L"成功2个文件");
  EXPECT_EQ(results->shown.size(), 2u);
}

// With huge.pdf keeping the run busy, clearing, leaving, picking files, picking a folder and
// dropping are each refused with one tip, five in all, and the list keeps its single item.
TEST_F(PdfPage, AddingClearingAndLeavingAreRefusedDuringARunAndAStopLeavesNothing) {
  Open();
  page->AddFiles({Pdf("huge.pdf", twtest::kHugePs)});
  Click(L"btnPDFConvert");
  ASSERT_TRUE(page->IsRunning());
  const size_t before = prompt->tips.size();
  EXPECT_FALSE(page->OnClearList());
  EXPECT_FALSE(page->CanLeave(0, {}));
  EXPECT_FALSE(page->OnPickFiles());
  EXPECT_FALSE(page->OnPickFolder());
  std::vector<std::wstring> dropped{Pdf("c.pdf")};
  page->OnDropFiles(&dropped);
  ASSERT_EQ(prompt->tips.size(), before + 5);
  EXPECT_EQ(prompt->tips[before].lines.front(), L"正在执行转换操作中！");
  EXPECT_EQ(page->Adapter().GetCount(), 1);
  // Stop: cancellations only, so no summary, and no output.
  Click(L"btnPDFConvert");
  ASSERT_TRUE(twtest::PumpUntil([&] { return Finished(); }, 60000));
  EXPECT_EQ(prompt->tips.size(), before + 5);
  EXPECT_TRUE(results->shown.empty());
  EXPECT_FALSE(std::filesystem::exists(work / "huge_1.pdf"));
  EXPECT_EQ(page->Adapter().ItemAt(0)->status.load(), 0);
}

// A file handed over after the stop, while the stopped mission still ends,
// stays pending: the stop ends the run for every file.
TEST_F(PdfPage, AFileHandedOverAfterAStopWaits) {
  // A start and a stop come back to back; the page still counts as running while the cancelled
  // mission ends, and a file added then is listed but never started.
  Open();
  page->AddFiles({Pdf("huge.pdf", twtest::kHugePs)});
  Click(L"btnPDFConvert");
  Click(L"btnPDFConvert");
  ASSERT_TRUE(page->IsRunning());
  EXPECT_EQ(page->AddFiles({Pdf("late.pdf")}), 2);
  ASSERT_TRUE(twtest::PumpUntil([&] { return Finished(); }, 60000));
  // For 300 ms no mission appears, which shows the late file was not picked up by the stopped run.
  EXPECT_FALSE(twtest::PumpUntil([&] { return page->RunningMissions() > 0; }, 300));
  EXPECT_EQ(page->Adapter().ItemAt(1)->status.load(), 0);
  EXPECT_FALSE(std::filesystem::exists(work / "late_1.pdf"));
  EXPECT_TRUE(results->shown.empty());
}

// PrepareClose refuses while a run is going and cancels it; the page becomes close-ready once the
// run has cleared, no output is left, and the in-memory ratio of 80 ends up in pdf.ini.
TEST_F(PdfPage, ClosingDuringARunCancelsSavesAndClosesWhenCleared) {
  Open();
  page->Controller().Settings().ratio = 80;
  page->AddFiles({Pdf("huge.pdf", twtest::kHugePs)});
  Click(L"btnPDFConvert");
  EXPECT_FALSE(page->PrepareClose());
  ASSERT_TRUE(twtest::PumpUntil([&] { return page->IsCloseReady(); }, 60000));
  EXPECT_FALSE(std::filesystem::exists(work / "huge_1.pdf"));
  EXPECT_EQ(CPDFOutParam(W(root / "pdf.ini")).ratio, 80);
  page.reset();
}

}  // namespace
